// Writing a finished output to a stream.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace pfsconv {

// Writes bytes to out; false with a message when the stream fails.
bool WriteAll(std::ostream& out, std::string_view bytes, std::string& error);

}  // namespace pfsconv
