// Naming a document's layout and type from its identification bytes, as a
// host does before it hands the file to the filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pfsconv {

// What the identification bytes of a file say.
struct Signature {
  bool recognised = false;
  int layout = 0;           // 1 to 6
  int generation = 0;       // 2 or 3 for layout 6, else 0
  std::int16_t typeId = 0;  // the file-type id handed to VwStreamOpen
  std::string text;         // the signature that matched
  std::uint32_t offset = 0;
};

// Bytes that the prefix does not hold take part as 255, as the filter sees them.
Signature DetectSignature(const std::uint8_t* prefix, std::size_t size);

// How many bytes DetectSignature looks at.
inline constexpr std::size_t kSignatureSpan = 650;

}  // namespace pfsconv
