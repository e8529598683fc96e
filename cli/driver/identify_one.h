// One file of --identify: what the filter's open answers about it.
#pragma once

#include <string>

#include "identify/report.h"

namespace pfsconv {

IdentifyReport IdentifyFile(const std::string& path);

}  // namespace pfsconv
