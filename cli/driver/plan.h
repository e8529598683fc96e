// Where each document's output goes, and which outputs cannot be written.
#pragma once

#include <string>
#include <vector>

#include "driver/inputs.h"
#include "options.h"

namespace pfsconv {

struct Job {
  Input input;
  std::string output;      // empty: standard output
  std::string clash;       // another input that would write the same output
  std::string overwrites;  // an input file that the output would overwrite
  bool named = false;      // the user named this output file (-o FILE): it may be replaced
};

// Where each output goes; false with a message (a usage error) when the
// request cannot be met. Several inputs, a folder or a list need -o DIR or
// --beside: under DIR each argument keeps its name, a folder its tree below
// it, and arguments of the same name their own relative paths.
bool PlanJobs(const Options& options, const std::vector<Input>& inputs, std::vector<Job>& jobs,
              std::string& error);

}  // namespace pfsconv
