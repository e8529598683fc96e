// One file of --identify: what the filter's open answers about it.
#pragma once

#include <string>

#include "identify/report.h"

namespace pfsconv {

// The filter reads the document through, so that damage is found; `hash`
// adds the SHA-256 of the file.
IdentifyReport IdentifyFile(const std::string& path, bool hash);

}  // namespace pfsconv
