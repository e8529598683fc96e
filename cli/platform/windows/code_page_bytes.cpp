// A code page's bytes through MultiByteToWideChar, by the code page's
// number: CP850, IBM850 and 850 are code page 850, WINDOWS-1252 is 1252,
// ISO-8859-N is 28590 + N.
#include "platform/code_page_bytes.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>

#include "platform/windows/wide.h"

namespace pfsconv::platform {
namespace {

unsigned Number(const std::string& digits) {
  if (digits.empty() || digits.size() > 5) return 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  return static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10));
}

unsigned CodePageNumber(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* prefix : {"CP", "IBM", "WINDOWS-", "MS-", ""}) {
    const std::string p(prefix);
    if (name.rfind(p, 0) == 0) {
      if (unsigned n = Number(name.substr(p.size())); n != 0) return n;
    }
  }
  for (const char* prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-"}) {
    const std::string p(prefix);
    if (name.rfind(p, 0) == 0) {
      if (unsigned n = Number(name.substr(p.size())); n != 0 && n <= 16) return 28590 + n;
    }
  }
  if (name == "LATIN1" || name == "L1") return 28591;
  if (name == "UTF-8" || name == "UTF8") return CP_UTF8;
  if (name == "KOI8-R") return 20866;
  if (name == "KOI8-U") return 21866;
  if (name == "MACINTOSH" || name == "MAC") return 10000;
  return 0;
}

}  // namespace

std::optional<std::array<ByteDecoding, 256>> DecodeEachByte(const std::string& name) {
  const unsigned page = CodePageNumber(name);
  CPINFO info{};
  if (page == 0 || !::IsValidCodePage(page) || !::GetCPInfo(page, &info)) return std::nullopt;
  std::array<ByteDecoding, 256> bytes;
  for (unsigned b = 0; b < 256; ++b) {
    if (info.MaxCharSize != 1) {
      bytes[b].kind = ByteDecoding::Kind::NotSingleByte;
      continue;
    }
    const char in = static_cast<char>(b);
    wchar_t out[4];
    const int n = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &in, 1, out, 4);
    if (n <= 0) {
      bytes[b].kind = ByteDecoding::Kind::Undefined;
      continue;
    }
    bytes[b].kind = ByteDecoding::Kind::Character;
    bytes[b].utf8 = Utf8(std::wstring(out, static_cast<std::size_t>(n)));
  }
  return bytes;
}

}  // namespace pfsconv::platform
