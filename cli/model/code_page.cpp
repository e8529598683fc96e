// Building the UTF-8 table of a code page through iconv.
#include "model/code_page.h"

#include <iconv.h>

namespace pfsconv {
namespace {

// Decodes the first code point of a UTF-8 string (iconv's output is well formed).
std::uint32_t FirstCodePoint(const std::string& utf8) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]) & 0x3Fu; };
  auto lead = static_cast<std::uint8_t>(utf8[0]);
  if (lead < 0x80) return lead;
  if (lead < 0xE0 && utf8.size() >= 2) return ((lead & 0x1Fu) << 6) | byte(1);
  if (lead < 0xF0 && utf8.size() >= 3) return ((lead & 0x0Fu) << 12) | (byte(1) << 6) | byte(2);
  if (utf8.size() >= 4) return ((lead & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
  return 0xFFFD;
}

bool IsControl(std::uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::optional<CodePage> CodePage::Load(const std::string& name, std::string& error) {
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = "unknown encoding '" + name + "'";
    return std::nullopt;
  }
  CodePage page;
  for (unsigned b = 0; b < 256; ++b) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for every byte
    char in = static_cast<char>(b);
    char out[16];
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    std::string utf8(out, static_cast<std::size_t>(outPtr - out));
    if (done == static_cast<std::size_t>(-1) || inLeft != 0 || utf8.empty()) {
      page.table_[b] = "\xEF\xBF\xBD";
    } else if (!IsControl(FirstCodePoint(utf8))) {
      page.table_[b] = utf8;
    }
  }
  iconv_close(cd);
  // An encoding of two or more bytes a character (UTF-16, UTF-32) turns no
  // single byte into a character: every document would come out unreadable.
  bool anyPrintable = false;
  for (unsigned b = 0x20; b < 0x7F && !anyPrintable; ++b) {
    anyPrintable = page.table_[b] != "\xEF\xBF\xBD";
  }
  if (!anyPrintable) {
    error = "'" + name + "' is not a single-byte code page";
    return std::nullopt;
  }
  return page;
}

}  // namespace pfsconv
