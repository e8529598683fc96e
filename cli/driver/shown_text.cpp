// Writing out the control characters of a line.
#include "driver/shown_text.h"

namespace pfsconv {
namespace {

void Hex(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  // High half first: 0x1b comes out as \x1b.
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // UTF-8 writes U+0080 to U+009F as c2 followed by 80 to 9f. The length is tested first, so a
    // c2 at the very end reads nothing past the text.
    const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9f;
    if (c1) {
      Hex(out, byte);
      // The increment consumes the second byte, which would otherwise be copied raw on the next
      // round.
      Hex(out, static_cast<unsigned char>(text[++i]));
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      Hex(out, byte);
    } else {
      // Other bytes from 0x80 up pass unchanged, so accented names stay readable.
      out += text[i];
    }
  }
  return out;
}

}  // namespace pfsconv
