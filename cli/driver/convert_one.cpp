// Converting one planned job, with the message the user sees.
#include "driver/convert_one.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "driver/output_file.h"
#include "driver/stop_signals.h"
#include "formats/format_table.h"
#include "formats/writer.h"
#include "host/filter_host.h"

namespace pfsconv {

std::string HostError(const std::string& path, const HostResult& r) {
  switch (r.status) {
    case HostStatus::CannotOpen:
      return path + ": cannot open: " + r.detail;
    case HostStatus::NotPfs:
      return path + ": not a PFS document" + (r.detail.empty() ? "" : " (" + r.detail + ")");
    case HostStatus::IoError:
      return path + ": I/O error: " + r.detail;
    case HostStatus::Incomplete:
      break;
    case HostStatus::Stopped:
      return path + ": stopped";
    case HostStatus::Converted:
      break;
  }
  return {};
}

std::string WarningMessage(const std::string& path, const std::vector<std::string>& warnings) {
  std::string message = path + ": warning:";
  for (const std::string& warning : warnings) message += " " + warning + ";";
  return message + " the output holds what could be read";
}

namespace {

// A size for a message: bytes, KiB or MiB.
std::string ShownSize(std::uint64_t bytes) {
  char text[32];
  if (bytes < 10 << 10) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1 << 20) {
    std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / (1 << 10));
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  }
  return text;
}

JobResult Convert(const Job& job, const Options& options, const CodePage& codePage) {
  JobResult result;
  const std::string path = job.input.path == "-" ? "standard input" : job.input.path;
  if (!job.input.error.empty()) {
    result.message = path + ": " + job.input.error;
    return result;
  }
  if (!job.output.empty() && SameFile(job.input.path, job.output)) {
    result.message = path + ": cannot write " + job.output + ": it is the input file";
    return result;
  }
  if (!job.overwrites.empty()) {
    result.message =
        path + ": cannot write " + job.output + ": it is the input file " + job.overwrites;
    return result;
  }
  if (!job.clash.empty()) {
    result.message =
        path + ": cannot write " + job.output + ": " + job.clash + " has the same output name";
    return result;
  }
  // An output whose name the converter chose is there already: from an
  // earlier run, or the user's own file.
  std::error_code ec;
  if (!job.named && !options.overwrite && !job.output.empty() &&
      std::filesystem::exists(std::filesystem::symlink_status(job.output, ec))) {
    if (options.skipExisting) {
      result.outcome = Outcome::SkippedExisting;
      result.message = path + ": skipped: " + job.output + " is there already";
      return result;
    }
    result.message = path + ": " + job.output +
                     " is there already; give --overwrite to replace it, or --skip-existing";
    return result;
  }
  struct stat st {};
  if (options.maxSize != 0 && ::stat(job.input.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) > options.maxSize) {
    result.message = path + ": " + ShownSize(static_cast<std::uint64_t>(st.st_size)) +
                     ", larger than the limit of " + ShownSize(options.maxSize) +
                     " (--max-size raises it)";
    return result;
  }
  std::unique_ptr<Writer> writer =
      options.format->make({codePage, options.commands, std::filesystem::path(path).stem().string(),
                            options.look, StopRequested});
  HostSettings settings;
  settings.stopped = StopRequested;
  // The filter runs with the output open, for a format that writes as the
  // calls come; the output is opened at its first byte, so a document that
  // fails leaves nothing.
  HostResult host;
  bool refused = false;
  auto write = [&](std::ostream& out, std::string& why) {
    host = RunFilter(job.input.path, &writer->calls(out), settings);
    if (host.status != HostStatus::Converted && host.status != HostStatus::Incomplete) {
      refused = true;
      return false;
    }
    result.typeId = host.signature.typeId;
    result.typeName = TypeName(host.info);
    return writer->finish(out, why);
  };
  std::string error;
  bool written = job.output.empty() ? WriteStandardOutput(write, error)
                                    : WriteOutputFile(job.output, write, error);
  if (refused && host.status == HostStatus::NotPfs && job.input.walked && !options.strict) {
    result.outcome = Outcome::SkippedNotPfs;
    result.message = path + ": skipped: not a PFS document";
    return result;
  }
  if (refused) {
    result.message = HostError(path, host);
    return result;
  }
  if (!written) {
    result.message = path + ": cannot write " +
                     (job.output.empty() ? std::string("standard output") : job.output) +
                     (error.empty() ? "" : ": " + error);
    return result;
  }
  result.outcome = Outcome::Converted;
  if (!host.warnings.empty()) {
    result.outcome = Outcome::ConvertedWithWarnings;
    result.warnings = host.warnings;
    result.message = WarningMessage(path, host.warnings);
  }
  return result;
}

}  // namespace

JobResult ConvertOne(const Job& job, const Options& options, const CodePage& codePage) {
  try {
    return Convert(job, options, codePage);
  } catch (const std::bad_alloc&) {
    // The document's model or its format's writer could not grow: this
    // document fails, the batch goes on.
    JobResult failed;
    failed.message = job.input.path + ": out of memory";
    return failed;
  }
}

}  // namespace pfsconv
