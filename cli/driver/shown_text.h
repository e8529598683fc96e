// Text for the terminal: a file name may hold any byte but '/' and NUL, and a
// newline or an escape sequence in one must not break or repaint a line.
#pragma once

#include <string>
#include <string_view>

namespace pfsconv {

// `text` with each control character written out: \n, \r, \t, else \xHH
// (C1 controls in UTF-8 as their two bytes).
std::string ShownText(std::string_view text);

}  // namespace pfsconv
