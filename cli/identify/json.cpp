// JSON string literals of arbitrary bytes.
#include "identify/json.h"

#include <cstdio>

#include "identify/utf8.h"

namespace pfsconv {

// Builds a quoted JSON literal in one pass over the bytes: quotes, backslashes and control
// characters are escaped, other ASCII is copied, and bytes from 0x80 up go through the UTF-8
// stepper. A second entry point gives a bare null for empty text.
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
    // A well-formed UTF-8 sequence is kept; what is not becomes U+FFFD.
    const Utf8Step step = Utf8StepAt(text, i);
    if (step.wellFormed) {
      out.append(text, i, step.size);
    } else {
      out += kReplacementCharacter;
    }
    // The loop's own ++i adds the last one: a three-byte sequence moves i by 2 here, then 1.
    i += step.size - 1;
  }
  return out + "\"";
}

std::string JsonStringOrNull(const std::string& text) {
  return text.empty() ? "null" : JsonString(text);
}

}  // namespace pfsconv
