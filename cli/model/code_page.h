// A single-byte code page turned into a table of UTF-8 strings, built once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pfsconv {

class CodePage {
 public:
  // Any name iconv knows; nullopt with a message when it knows none such.
  static std::optional<CodePage> Load(const std::string& name, std::string& error);

  // The UTF-8 form of a byte; empty for control characters, U+FFFD for a byte
  // the code page does not define.
  const std::string& Utf8(std::uint8_t byte) const { return table_[byte]; }

 private:
  std::array<std::string, 256> table_;
};

}  // namespace pfsconv
