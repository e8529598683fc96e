// One document of a batch: read through the filter, written in the format.
#pragma once

#include <string>

#include "driver/plan.h"
#include "model/code_page.h"
#include "options.h"

namespace pfsconv {

struct JobResult {
  bool ok = false;
  std::string message;  // an error, or a warning when ok
};

JobResult ConvertOne(const Job& job, const Options& options, const CodePage& codePage);

}  // namespace pfsconv
