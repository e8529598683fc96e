// Writing an output file so that a failure or a stop leaves nothing behind.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace pfsconv {

// Writes `target` through a temporary file beside it, renamed into place once
// `write` has succeeded; a failure, or a stop signal on the way, leaves
// nothing behind.
bool WriteAtomically(const std::string& target,
                     const std::function<bool(std::ostream&, std::string&)>& write,
                     std::string& error);

// Whether two paths name the same file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace pfsconv
