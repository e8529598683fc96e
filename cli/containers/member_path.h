// A member's path as a container stores it, made safe to place below the
// output folder.
#pragma once

#include <optional>
#include <string>

namespace pfsconv {

// The path with '/' between its parts, the leading '/' of an absolute name,
// empty parts and "." left out; nullopt when a part is ".." (it would lead
// outside the container's folder) or nothing is left.
std::optional<std::string> SafeMemberPath(const std::string& stored);

}  // namespace pfsconv
