// A single-byte code page turned into a table of UTF-8 strings, built once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pfsconv {

class CodePage {
 public:
  // A code page iconv knows that maps every byte alone; nullopt with a
  // message naming it when iconv knows none such, or when it is an encoding
  // of several bytes a character (UTF-8, Shift_JIS, UTF-16) or one with
  // shift states (UTF-7, ISO-2022-JP).
  static std::optional<CodePage> Load(const std::string& name, std::string& error);

  // The UTF-8 form of a byte, never empty. In the PC's own code pages (those
  // with its box-drawing characters) the bytes 1 to 31 and 127 are the
  // glyphs the PC showed for them; elsewhere a control character becomes its
  // visible symbol (C0 and DEL) or U+FFFD (C1), as does a byte the code page
  // leaves undefined.
  const std::string& Utf8(std::uint8_t byte) const { return table_[byte]; }

 private:
  std::array<std::string, 256> table_;
};

}  // namespace pfsconv
