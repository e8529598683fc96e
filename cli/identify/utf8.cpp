// Checking UTF-8 and replacing what is not well formed.
#include "identify/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace pfsconv {

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = Utf8StepAt(text, at);
    if (!step.wellFormed) return false;
    at += step.size;
  }
  return true;
}

std::string WellFormedUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = Utf8StepAt(text, at);
    if (step.wellFormed) {
      out.append(text, at, step.size);
    } else {
      out += kReplacementCharacter;
    }
    at += step.size;
  }
  return out;
}

// Eight bytes at a time: a continuation byte is one whose top bit is set
// and whose next is clear.
std::size_t CodePoints(std::string_view text) {
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const std::size_t size = text.size();
  std::size_t continuations = 0, at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + at, sizeof x);
    continuations += static_cast<std::size_t>(std::popcount(x & ~(x << 1) & kHigh));
  }
  for (; at < size; ++at) continuations += (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  return size - continuations;
}

}  // namespace pfsconv
