// What the host can tell of a document's header from its first bytes and
// its size: a file that stops inside the header, or a header or footer line
// whose length runs past the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "identify/signature.h"

namespace pfsconv {

struct HeaderDamage {
  bool cut = false;  // the file stops inside the header
  // One message a fault, such as "the file stops inside its header (700 of
  // 1024 bytes)"; none for a sound header.
  std::vector<std::string> faults;
};

// `prefix` holds the first `got` bytes of a file of `size` bytes.
HeaderDamage CheckHeader(const Signature& signature, const std::uint8_t* prefix, std::size_t got,
                         std::uint64_t size);

}  // namespace pfsconv
