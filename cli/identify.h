// Recognising a document by its identification bytes, and the --identify
// report built from them and from what the filter's open answers.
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

struct IdentifyReport {
  std::string path;
  std::uint64_t size = 0;
  bool sizeKnown = true;  // false when the file could not even be looked at
  bool recognised = false;
  std::string typeName;
  Signature signature;
  int leftMargin = 0;  // 0-based columns, a tenth of an inch each
  int rightMargin = 0;
  int tabCount = 0;
  int headerLines = 0;
  int footerLines = 0;
  bool readable = true;
  std::string error;  // why it could not be read, or why the filter disagrees
};

IdentifyReport IdentifyFile(const std::string& path);

// "FILE: TYPE NAME (layout N[, generation G])" or "FILE: not a PFS document".
std::string IdentifyLine(const IdentifyReport& report);
std::string IdentifyJson(const IdentifyReport& report);

// JSON string literal of arbitrary bytes: each byte that does not start a
// well-formed UTF-8 sequence (no overlong form, no surrogate, nothing past
// U+10FFFF) becomes U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace pfsconv
