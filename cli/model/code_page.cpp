// Building the UTF-8 table of a code page through the system's converter.
#include "model/code_page.h"

#include <cerrno>

#include "platform/code_page_bytes.h"

namespace pfsconv {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// What the PC's screen showed for the bytes 0 to 31, and for 127 (a house).
constexpr char32_t kPcGlyphs[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kPcHouse = 0x2302;

std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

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

// A code page name: letters, digits and . _ : + -, as iconv's names are.
// Anything else (a blank name, which iconv takes for the locale's charset,
// or a //TRANSLIT suffix) is no name of a code page.
bool IsCodePageName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == ':' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::optional<CodePage> CodePage::Load(const std::string& name, std::string& error) {
  if (!IsCodePageName(name)) {
    error = "'" + name + "' is not the name of a code page";
    return std::nullopt;
  }
  const auto bytes = platform::DecodeEachByte(name);
  if (!bytes) {
    error = "unknown encoding '" + name + "'";
    return std::nullopt;
  }
  CodePage page;
  std::array<std::uint32_t, 256> decoded{};
  bool singleByte = true;
  for (unsigned b = 0; b < 256 && singleByte; ++b) {
    const platform::ByteDecoding& byte = (*bytes)[b];
    if (byte.kind == platform::ByteDecoding::Kind::Undefined) {
      page.table_[b] = kReplacement;  // a byte the code page leaves undefined
      decoded[b] = 0xFFFD;
    } else if (byte.kind == platform::ByteDecoding::Kind::NotSingleByte) {
      singleByte = false;
    } else {
      page.table_[b] = byte.utf8;
      decoded[b] = FirstCodePoint(byte.utf8);
    }
  }
  if (!singleByte) {
    error = "'" + name +
            "' is not a single-byte code page; -e takes one that maps every byte to a character "
            "(CP437, CP850, ISO-8859-1, ...)";
    return std::nullopt;
  }
  // The PC's code pages share its box-drawing characters; their control
  // bytes were shown as glyphs on its screen, and typed as such.
  const bool pc = decoded[0xC4] == 0x2500 && decoded[0xB3] == 0x2502;
  for (unsigned b = 0; b < 256; ++b) {
    std::uint32_t cp = decoded[b];
    if (cp == 0) {
      // A blank on the screen, where the printer printed nothing: a space
      // keeps the column the line was composed with, and every character
      // after it where the author saw it.
      page.table_[b] = " ";
    } else if (pc && b < 0x20 && cp == b) {
      page.table_[b] = Utf8Of(kPcGlyphs[b]);
    } else if (pc && b == 0x7F && cp == b) {
      page.table_[b] = Utf8Of(kPcHouse);
    } else if (cp < 0x20) {
      page.table_[b] = Utf8Of(0x2400 + cp);  // the symbol of the control character
    } else if (cp == 0x7F) {
      page.table_[b] = Utf8Of(0x2421);
    } else if (cp >= 0x80 && cp <= 0x9F) {
      page.table_[b] = kReplacement;
    }
  }
  return page;
}

}  // namespace pfsconv
