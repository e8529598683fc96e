// A code page's bytes through iconv.
#include "platform/code_page_bytes.h"

#include <iconv.h>

#include <cerrno>

namespace pfsconv::platform {

std::optional<std::array<ByteDecoding, 256>> DecodeEachByte(const std::string& name) {
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::array<ByteDecoding, 256> bytes;
  for (unsigned b = 0; b < 256; ++b) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for every byte
    char in = static_cast<char>(b);
    char out[32];
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    int why = errno;
    // Converters that wait for a combining mark hold the letter back till the flush.
    if (done != static_cast<std::size_t>(-1)) iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    std::string utf8(out, static_cast<std::size_t>(outPtr - out));
    if (done == static_cast<std::size_t>(-1) && why == EILSEQ) {
      bytes[b].kind = ByteDecoding::Kind::Undefined;
    } else if (done == static_cast<std::size_t>(-1) || utf8.empty()) {
      bytes[b].kind = ByteDecoding::Kind::NotSingleByte;  // begins a longer sequence, or shifts
    } else {
      bytes[b].kind = ByteDecoding::Kind::Character;
      bytes[b].utf8 = utf8;
    }
  }
  iconv_close(cd);
  return bytes;
}

}  // namespace pfsconv::platform
