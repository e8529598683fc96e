// Turning a file name into text, lossily where it must be.
#include "model/file_name_text.h"

#include "identify/utf8.h"

namespace pfsconv {

std::string FileNameText(std::string_view name, const CodePage* chosen) {
  if (IsUtf8(name) || chosen == nullptr) return WellFormedUtf8(name);
  std::string text;
  text.reserve(name.size() * 2);
  for (char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += chosen->Utf8(byte);
    }
  }
  return text;
}

}  // namespace pfsconv
