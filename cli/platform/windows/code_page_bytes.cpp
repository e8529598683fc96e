// A code page's bytes through MultiByteToWideChar, by the code page's
// number: CP850, IBM850 and 850 are code page 850, WINDOWS-1252 is 1252,
// ISO-8859-N is 28590 + N.
#include "platform/code_page_bytes.h"

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <utility>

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
  // Names iconv gives the encodings of several bytes a character, by the
  // code pages Windows has for them.
  static const std::pair<const char*, unsigned> kNamed[] = {
      {"LATIN1", 28591},    {"L1", 28591},       {"UTF-8", CP_UTF8},     {"UTF8", CP_UTF8},
      {"UTF-7", CP_UTF7},   {"SHIFT_JIS", 932},  {"SHIFT-JIS", 932},     {"SJIS", 932},
      {"EUC-JP", 20932},    {"GBK", 936},        {"GB2312", 936},        {"GB18030", 54936},
      {"BIG5", 950},        {"EUC-KR", 949},     {"ISO-2022-JP", 50220}, {"HZ", 52936},
      {"UTF-16", 1200},     {"UTF-16LE", 1200},  {"UTF-16BE", 1201},     {"UTF-32", 12000},
      {"UTF-32LE", 12000},  {"UTF-32BE", 12001}, {"KOI8-R", 20866},      {"KOI8-U", 21866},
      {"MACINTOSH", 10000}, {"MAC", 10000}};
  for (const auto& [known, number] : kNamed) {
    if (name == known) return number;
  }
  return 0;
}

// Bytes where Windows' table differs from the one iconv follows on Linux,
// so that -e gives the same characters on both: ISO 8859-7's 2003 edition
// (quotation marks, the euro, the drachma, the ypogegrammeni), ISO 8859-8's
// directional marks and overline, KOI8-U's box drawing, code page 864's
// Arabic percent sign, and a byte code page 1255 leaves undefined there.
// 0 stands for undefined.
struct Correction {
  unsigned page;
  std::uint8_t byte;
  char32_t codePoint;
};
constexpr Correction kCorrections[] = {
    {28597, 0xA1, 0x2018}, {28597, 0xA2, 0x2019}, {28597, 0xA4, 0x20AC}, {28597, 0xA5, 0x20AF},
    {28597, 0xAA, 0x037A}, {28598, 0xAF, 0x00AF}, {28598, 0xFD, 0x200E}, {28598, 0xFE, 0x200F},
    {21866, 0xAE, 0x255D}, {21866, 0xBE, 0x256C}, {864, 0x25, 0x066A},   {1255, 0xCA, 0},
};

std::string Utf8Of(char32_t cp) {
  std::wstring wide;
  wide += static_cast<wchar_t>(cp);  // every corrected character is in the BMP
  return Utf8(wide);
}

}  // namespace

std::optional<std::array<ByteDecoding, 256>> DecodeEachByte(const std::string& name) {
  const unsigned page = CodePageNumber(name);
  CPINFO info{};
  if (page == 0) return std::nullopt;
  // UTF-16 and UTF-32 are no ANSI code pages to ask about; UTF-7, ISO-2022
  // and HZ shift states.
  const bool severalBytes = page == CP_UTF7 || page == 1200 || page == 1201 || page == 12000 ||
                            page == 12001 || (page >= 50220 && page <= 50229) || page == 52936;
  if (!severalBytes && (!::IsValidCodePage(page) || !::GetCPInfo(page, &info))) {
    return std::nullopt;
  }
  std::array<ByteDecoding, 256> bytes;
  for (unsigned b = 0; b < 256; ++b) {
    if (severalBytes || info.MaxCharSize != 1) {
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
  for (const Correction& c : kCorrections) {
    if (c.page != page) continue;
    bytes[c.byte].kind =
        c.codePoint == 0 ? ByteDecoding::Kind::Undefined : ByteDecoding::Kind::Character;
    bytes[c.byte].utf8 = c.codePoint == 0 ? std::string() : Utf8Of(c.codePoint);
  }
  return bytes;
}

}  // namespace pfsconv::platform
