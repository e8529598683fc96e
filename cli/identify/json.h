// JSON string literals for the --json report.
#pragma once

#include <string>

namespace pfsconv {

// JSON string literal of arbitrary bytes: each byte that does not start a
// well-formed UTF-8 sequence (no overlong form, no surrogate, nothing past
// U+10FFFF) becomes U+FFFD.
std::string JsonString(const std::string& text);
// The same, or null for an empty text.
std::string JsonStringOrNull(const std::string& text);

}  // namespace pfsconv
