// A path as text that maps back to its bytes, for the records beside the
// path shown, in which bytes that are not UTF-8 all read as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace pfsconv {

// Well-formed UTF-8 kept; every other byte, each control character and '%'
// itself written %HH (upper-case hex), as a URI escapes: decoding each %HH
// gives the bytes back.
std::string LosslessPath(std::string_view bytes);

}  // namespace pfsconv
