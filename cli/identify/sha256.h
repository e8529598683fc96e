// SHA-256 of a file, for the identification records and the conversion report.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/digests.h"

namespace pfsconv {

// Lower-case hex digest of the file at `path`; nullopt with the reason in
// `error` when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path, std::string& error);

// Of bytes in memory.
std::string Sha256(std::string_view bytes);

// Of bytes that come in pieces, such as a container's member as it is read.
class Sha256Stream {
 public:
  Sha256Stream();
  void Update(const void* bytes, std::size_t size);
  // The lower-case hex digest of what came; the stream starts again.
  std::string Hex();

 private:
  platform::Digest digest_{platform::Digest::Kind::Sha256};
};

}  // namespace pfsconv
