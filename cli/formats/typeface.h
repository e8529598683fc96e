// The font a document is set in. The documents were typed on a fixed pitch
// of ten characters to the inch, so the default is a monospaced 12-point
// font that Debian ships, with fallbacks; a proportional one is the choice
// of those who prefer it to columns that line up.
#pragma once

#include <string_view>

namespace pfsconv {

struct Typeface {
  std::string_view family;     // the first choice
  std::string_view fallbacks;  // the next ones, ';' between them, as office suites list them
  std::string_view css;        // the whole list as CSS writes it, a generic family last
  std::string_view generic;    // ODF's generic family: modern or roman
  std::string_view pitch;      // ODF's font pitch: fixed or variable
};

inline constexpr double kFontSizePoints = 12;

const Typeface& ChooseTypeface(bool proportional);

}  // namespace pfsconv
