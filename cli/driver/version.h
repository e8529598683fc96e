// What --version prints.
#pragma once

#include <string>
#include <string_view>

namespace pfsconv {

// The GNU form: program, project and version, the filter's build, the licence.
std::string VersionText(std::string_view program);

// When the filter was built, as every other date: "2026-12-23T11:49:02Z"
// (its build stamp is UTC). What it says as it is, when that is no date.
std::string FilterBuildTime();

}  // namespace pfsconv
