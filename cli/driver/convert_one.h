// One document of a batch: read through the filter, written in the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/plan.h"
#include "host/filter_host.h"
#include "model/code_page.h"
#include "options.h"

namespace pfsconv {

enum class Outcome {
  Failed,
  Converted,
  ConvertedWithWarnings,  // damage found; the output holds what could be read
  SkippedNotPfs,          // found in a folder, and no document
  SkippedExisting,        // --skip-existing, and the output is there
};

struct JobResult {
  Outcome outcome = Outcome::Failed;
  std::string message;                // an error, a warning or why it was skipped
  std::vector<std::string> warnings;  // each fault found, for the reports
  // What the filter found, for the report: its type id (0: none) and name.
  std::int16_t typeId = 0;
  std::string typeName;

  bool ok() const {
    return outcome == Outcome::Converted || outcome == Outcome::ConvertedWithWarnings;
  }
};

// What the user reads of a run of the filter over `path` that failed; empty
// when it converted, with or without warnings.
std::string HostError(const std::string& path, const HostResult& result);
// The warning of a conversion of `path` that found damage and kept its output.
std::string WarningMessage(const std::string& path, const std::vector<std::string>& warnings);

JobResult ConvertOne(const Job& job, const Options& options, const CodePage& codePage);

}  // namespace pfsconv
