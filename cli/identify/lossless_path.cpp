// Percent-escaping what UTF-8 text cannot carry of a path.
#include "identify/lossless_path.h"

#include "identify/utf8.h"

namespace pfsconv {

// Walks the path one UTF-8 sequence at a time, copying well-formed ones whole and escaping a bad
// byte singly, so that no byte is lost.
std::string LosslessPath(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const Utf8Step step = Utf8StepAt(bytes, i);
    if (c >= 0x80 && step.wellFormed) {
      out.append(bytes, i, step.size);
      i += step.size;
      continue;
    }
    // Escaping '%' as %25 keeps a literal one distinct from an escape; a stray 0xE9 becomes %E9.
    if (c < 0x20 || c == 0x7f || c == '%' || c >= 0x80) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

}  // namespace pfsconv
