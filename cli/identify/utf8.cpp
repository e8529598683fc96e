// Checking UTF-8 and replacing what is not well formed.
#include "identify/utf8.h"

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

}  // namespace pfsconv
