// JSON string literals of arbitrary bytes.
#include "identify/json.h"

#include <cstdio>

namespace pfsconv {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // Keep a well-formed UTF-8 sequence; anything else becomes U+FFFD. The
    // second byte's range rules out overlong forms, surrogates and code
    // points past U+10FFFF.
    std::size_t len = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    bool ok = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      // Only the second byte has a narrowed range; later ones need just the continuation bits 10
      // at the top. ED A0 80 fails here because A0 is above 9F.
      ok = k == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
    }
    if (ok) {
      out.append(text, i, len);
      i += len - 1;
    } else {
      // Only this one byte is used up, and the next is judged afresh. ED A0 80 therefore gives
      // three replacement characters, as neither A0 nor 80 can start a sequence.
      out += "\xEF\xBF\xBD";
    }
  }
  return out + "\"";
}

// The null is bare, without quotes, so a reader can tell a missing value from a text.
std::string JsonStringOrNull(const std::string& text) {
  return text.empty() ? "null" : JsonString(text);
}

}  // namespace pfsconv
