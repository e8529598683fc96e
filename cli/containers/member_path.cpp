// Making a member's stored path safe: relative, and never above its container.
#include "containers/member_path.h"

namespace pfsconv {

std::optional<std::string> SafeMemberPath(const std::string& stored) {
  std::string safe;
  std::size_t start = 0;
  while (start <= stored.size()) {
    std::size_t end = stored.find('/', start);
    if (end == std::string::npos) end = stored.size();
    const std::string part = stored.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    safe += (safe.empty() ? "" : "/") + part;
  }
  if (safe.empty()) return std::nullopt;
  return safe;
}

}  // namespace pfsconv
