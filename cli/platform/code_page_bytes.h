// A code page's bytes one by one in UTF-8, through the system's converter
// (iconv; on Windows MultiByteToWideChar by code page number).
#pragma once

#include <array>
#include <optional>
#include <string>

namespace pfsconv::platform {

struct ByteDecoding {
  enum class Kind { Character, Undefined, NotSingleByte } kind = Kind::Undefined;
  std::string utf8;  // for a Character
};

// Each of the 256 bytes decoded alone; nullopt when the system knows no code
// page of that name (`name` is checked by the caller to be only letters,
// digits and . _ : + -).
std::optional<std::array<ByteDecoding, 256>> DecodeEachByte(const std::string& name);

}  // namespace pfsconv::platform
