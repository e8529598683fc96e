// The two modes over many files: converting and identifying.
#include "driver/batch.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "driver/convert_one.h"
#include "driver/identify_one.h"
#include "driver/inputs.h"
#include "driver/plan.h"
#include "driver/pool.h"
#include "driver/progress.h"
#include "driver/stop_signals.h"

namespace fs = std::filesystem;

namespace pfsconv {
namespace {

void Print(const std::string& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
}

unsigned JobCount(const Options& options) {
  if (options.jobs != 0) return options.jobs;
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace

int RunConvert(const Options& options, const CodePage& codePage, const std::string& program) {
  std::vector<Input> inputs;
  std::string error;
  if (!CollectInputs(options, inputs, error, options.output)) {
    Print(program, error);
    return 1;
  }
  if (inputs.empty()) {
    Print(program, "no input files found");
    return 1;
  }
  std::vector<Job> jobs;
  if (!PlanJobs(options, inputs, jobs, error)) {
    Print(program, error);
    return 2;
  }
  if (!options.output.empty() && jobs.size() > 1) {
    std::error_code ec;
    fs::create_directories(options.output, ec);
    if (ec) {
      Print(program, options.output + ": cannot create the output directory: " + ec.message());
      return 1;
    }
  }
  NoteStopSignals();
  std::vector<JobResult> results(jobs.size());
  std::vector<char> skipped(jobs.size(), 0);
  std::size_t converted = 0;
  std::size_t failed = 0;
  ProgressBar bar(jobs.size(), !options.quiet && jobs.size() > 4 && ::isatty(STDERR_FILENO));
  RunPool(
      jobs.size(), JobCount(options),
      [&](std::size_t i) {
        if (StopRequested()) {
          skipped[i] = 1;
          return;
        }
        results[i] = ConvertOne(jobs[i], options, codePage);
        if (!results[i].ok && StopRequested()) skipped[i] = 1;  // dropped on the way out
      },
      [&](std::size_t i) {
        if (skipped[i] != 0) return;
        if (results[i].ok) ++converted;
        if (!results[i].ok) ++failed;
        if (results[i].ok && options.quiet) {
          // errors only
        } else if (!results[i].message.empty()) {
          bar.Clear();
          Print(program, results[i].message);
        } else if (options.verbose) {
          Print(program, jobs[i].input.path + " -> " +
                             (jobs[i].output.empty() ? "standard output" : jobs[i].output));
        }
        bar.Update(i + 1, failed);
      });
  bar.Clear();
  if (int signal = StopSignal(); signal != 0) {
    std::fprintf(stderr, "%s: stopped by %s; converted %zu of %zu files\n", program.c_str(),
                 strsignal(signal), converted, jobs.size());
    std::fflush(stderr);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return 1;
  }
  if (jobs.size() > 1 && !options.quiet) {
    std::fprintf(stderr, "%s: converted %zu of %zu files", program.c_str(), jobs.size() - failed,
                 jobs.size());
    if (failed != 0) std::fprintf(stderr, "; %zu failed", failed);
    std::fputc('\n', stderr);
  }
  return failed == 0 ? 0 : 1;
}

int RunIdentify(const Options& options, const std::string& program) {
  std::vector<Input> inputs;
  std::string error;
  if (!CollectInputs(options, inputs, error)) {
    Print(program, error);
    return 1;
  }
  std::vector<IdentifyReport> reports(inputs.size());
  bool allRecognised = true;
  RunPool(
      inputs.size(), JobCount(options),
      [&](std::size_t i) {
        if (inputs[i].error.empty()) {
          reports[i] = IdentifyFile(inputs[i].path);
        } else {
          reports[i].path = inputs[i].path;
          reports[i].sizeKnown = false;
          reports[i].readable = false;
          reports[i].error = inputs[i].error;
        }
      },
      [&](std::size_t i) {
        const IdentifyReport& r = reports[i];
        if (!r.recognised) allRecognised = false;
        if (!r.readable && !options.json) {
          Print(program, r.path + ": " + r.error);
          return;
        }
        std::string line = options.json ? IdentifyJson(r) : IdentifyLine(r);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
      });
  std::fflush(stdout);
  return allRecognised ? 0 : 1;
}

}  // namespace pfsconv
