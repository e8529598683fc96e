// Prints the characters -e NAME gives each byte, for the code pages named:
// a line a page, "NAME" and the code points of bytes 0 to 255 in hex ("+"
// between those of one byte), or "NAME unknown" where the system's
// converter knows no such single-byte code page.
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/code_page.h"

namespace {

// The code points of a UTF-8 string the converter made (well formed).
std::string CodePoints(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned cp = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%s%X", out.empty() ? "" : "+", cp);
    out += text;
    i += n;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    std::string error;
    const auto page = pfsconv::CodePage::Load(name, error);
    if (!page) {
      std::printf("%s unknown\n", name.c_str());
      continue;
    }
    std::string line = name;
    for (unsigned b = 0; b < 256; ++b)
      line += " " + CodePoints(page->Utf8(static_cast<std::uint8_t>(b)));
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
