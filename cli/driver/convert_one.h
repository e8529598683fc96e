// One document of a batch: read through the filter, written in the format.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/plan.h"
#include "options.h"
#include "pfsconv.h"

namespace pfsconv {

enum class Outcome {
  Failed,
  Converted,
  ConvertedWithWarnings,  // damage found; the output holds what could be read
  SkippedNotPfs,          // found in a folder, and no document
  SkippedExisting,        // --skip-existing, and the output is there
  SkippedDeleted,         // a deleted document in a disk image, without --deleted
};

struct JobResult {
  Outcome outcome = Outcome::Failed;
  std::string message;                // an error, a warning or why it was skipped
  std::vector<std::string> warnings;  // each fault found, for the reports
  // What the filter opened it as, for the report: format id ("" none) and type name.
  std::string formatId;
  std::string typeName;

  bool ok() const {
    return outcome == Outcome::Converted || outcome == Outcome::ConvertedWithWarnings;
  }
};

struct LibraryResultFree {
  void operator()(pfsconv_result* result) const { pfsconv_result_free(result); }
};
using LibraryResult = std::unique_ptr<pfsconv_result, LibraryResultFree>;
struct LibraryOptionsFree {
  void operator()(pfsconv_options* options) const { pfsconv_options_free(options); }
};
using LibraryOptions = std::unique_ptr<pfsconv_options, LibraryOptionsFree>;

// libpfsconv's options for the command line's, made once for a run; null
// with the message when the library refuses one (an encoding it cannot load).
LibraryOptions MakeLibraryOptions(const Options& options, std::string& error);

// Converts one job through libpfsconv, after the converter's own rules: the
// plan's refusals, outputs that are there already, the skips.
JobResult ConvertOne(const Job& job, const Options& options, const pfsconv_options& library);
// The same with the library's options made for this job alone.
JobResult ConvertOne(const Job& job, const Options& options);

}  // namespace pfsconv
