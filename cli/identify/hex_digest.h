// Digests of files and bytes, as lower-case hex, for the identification
// records and the conversion report.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/digests.h"

namespace pfsconv {

using DigestKind = platform::Digest::Kind;

// The digests --hash offers: its name is the record's JSON key and CSV
// column; flag is the library's identification flag that asks for it.
struct HashChoice {
  DigestKind kind;
  std::string_view name;
  unsigned flag;
};
inline constexpr HashChoice kHashChoices[] = {
    {DigestKind::Md5, "md5", 1u << 1},
    {DigestKind::Sha1, "sha1", 1u << 2},
    {DigestKind::Sha256, "sha256", 1u << 0},
    {DigestKind::Sha512, "sha512", 1u << 3},
};
// The choice named `name` (or of `kind`); null when there is none.
const HashChoice* FindHashChoice(std::string_view name);
constexpr const HashChoice& HashChoiceOf(DigestKind kind) {
  for (const HashChoice& choice : kHashChoices) {
    if (choice.kind == kind) return choice;
  }
  return kHashChoices[2];  // every kind has its row
}

// Of the file at `path`; nullopt with the reason in `error` when it cannot be read.
std::optional<std::string> FileHexDigest(const std::string& path, std::string& error,
                                         DigestKind kind = DigestKind::Sha256);

// Of bytes in memory.
std::string HexDigest(std::string_view bytes, DigestKind kind = DigestKind::Sha256);

// Of bytes that come in pieces, such as a container's member as it is read.
class HexDigestStream {
 public:
  explicit HexDigestStream(DigestKind kind = DigestKind::Sha256);
  void Update(const void* bytes, std::size_t size);
  // The digest of what came; the stream starts again.
  std::string Hex();

 private:
  platform::Digest digest_;
};

}  // namespace pfsconv
