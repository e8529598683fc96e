// Running the converter over many files: the two modes, each answering the
// exit status.
#pragma once

#include <string>

#include "options.h"

namespace pfsconv {

// Every document converted, but some with damage found on the way.
inline constexpr int kExitWarnings = 3;

int RunConvert(const Options& options, const std::string& program);
int RunIdentify(const Options& options, const std::string& program);

}  // namespace pfsconv
