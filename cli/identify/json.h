// JSON string literals for the --json report.
#pragma once

#include <string>

namespace pfsconv {

// JSON string literal of arbitrary bytes: what is not well-formed UTF-8
// becomes U+FFFD (see Utf8StepAt).
std::string JsonString(const std::string& text);
// The same, or null for an empty text.
std::string JsonStringOrNull(const std::string& text);

}  // namespace pfsconv
