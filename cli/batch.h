// Running the converter over many files: collecting the inputs, planning
// where each output goes, a pool of workers, ordered messages, a progress bar
// and the summary.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "encoding.h"
#include "options.h"

namespace pfsconv {

struct Input {
  std::string path;
  std::string relative;    // the name under -o DIR: relative to a walked directory
  bool walked = false;     // found by walking a directory
  std::string error = {};  // set when the walk of this directory failed here
};

// Arguments and --files-from lists in order, directories walked recursively
// (sorted; the folder `skip`, where the outputs go, is left out). A folder
// that cannot be read becomes an input with its error. Returns false with a
// message when a list cannot be read.
bool CollectInputs(const Options& options, std::vector<Input>& inputs, std::string& error,
                   const std::string& skip = {});

struct Job {
  Input input;
  std::string output;      // empty: standard output
  std::string clash;       // another input that would write the same output
  std::string overwrites;  // an input file that the output would overwrite
};

// Where each output goes; false with a message (a usage error) when the
// request cannot be met.
bool PlanJobs(const Options& options, const std::vector<Input>& inputs, std::vector<Job>& jobs,
              std::string& error);

struct JobResult {
  bool ok = false;
  std::string message;  // an error, or a warning when ok
};

JobResult ConvertOne(const Job& job, const Options& options, const CodePage& codePage);

// Calls work(i) for i in [0, count) on `jobs` threads and done(i) on the
// calling thread in order of i, each as soon as work(i) and all before it are done.
void RunPool(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
             const std::function<void(std::size_t)>& done);

// The two modes; each answers the exit status.
int RunConvert(const Options& options, const CodePage& codePage, const std::string& program);
int RunIdentify(const Options& options, const std::string& program);

}  // namespace pfsconv
