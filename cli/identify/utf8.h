// UTF-8 as this converter takes it: well-formed sequences kept, and text of
// any bytes made well formed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pfsconv {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// What starts at text[at]: a well-formed sequence (no overlong form, no
// surrogate, nothing past U+10FFFF) and its size; or, not well formed, the
// bytes that one U+FFFD stands for: a lead byte with the continuation bytes
// that fit it, else one byte, as Unicode advises and browsers and Python do.
struct Utf8Step {
  std::size_t size;
  bool wellFormed;
};
// Inline: the writers ask it for every character from 0x80 up.
inline Utf8Step Utf8StepAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, true};
  // The second byte's range rules out overlong forms, surrogates and code
  // points past U+10FFFF; the others are any continuation byte.
  std::size_t size = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (size == 0) return {1, false};
  std::size_t fit = 1;
  for (; fit < size && at + fit < text.size(); ++fit) {
    const auto next = static_cast<unsigned char>(text[at + fit]);
    if (next < (fit == 1 ? low : 0x80) || next > (fit == 1 ? high : 0xBF)) break;
  }
  return {fit, fit == size};
}

bool IsUtf8(std::string_view text);

// The characters of UTF-8 text: its bytes that are no continuation byte.
std::size_t CodePoints(std::string_view text);

// `text` with each part that is not well formed replaced by U+FFFD.
std::string WellFormedUtf8(std::string_view text);

}  // namespace pfsconv
