// What --version prints.
#pragma once

#include <string>
#include <string_view>

namespace pfsconv {

// The GNU form: program, project and version, the filter's build, the licence.
std::string VersionText(std::string_view program);

}  // namespace pfsconv
