// Converting one planned job, with the message the user sees.
#include "driver/convert_one.h"

#include <filesystem>
#include <new>
#include <utility>

#include "base/output_file.h"
#include "driver/stop_signals.h"
#include "identify/utf8.h"
#include "platform/files.h"
#include "platform/stop_events.h"

namespace pfsconv {
namespace {

// The library's conversion stops when the user asked for a stop.
int Stopped(void*) { return StopRequested() ? 1 : 0; }

// The library answers a write to a pipe whose reader has gone with "Broken
// pipe"; the converter, like any filter, ends by SIGPIPE there without a
// word, unless it was started with SIGPIPE ignored.
void EndByPipeIfReaderGone(int fd) { platform::EndIfReaderGone(fd); }

JobResult Convert(const Job& job, const Options& options, const pfsconv_options& library) {
  JobResult result;
  const std::string path = job.input.path == "-" ? "standard input" : job.input.shown();
  if (!job.input.error.empty()) {
    result.message = path + ": " + job.input.error;
    return result;
  }
  // A container's member that is no document was never copied out.
  if (job.input.member && !job.input.member->document) {
    if (options.strict) {
      result.message = path + ": not a PFS document";
      return result;
    }
    result.outcome = Outcome::SkippedNotPfs;
    result.message = path + ": skipped: not a PFS document";
    return result;
  }
  if (job.input.member && job.input.member->deleted && !options.deleted) {
    result.outcome = Outcome::SkippedDeleted;
    result.message = path + ": skipped: a deleted document (--deleted recovers it)";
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
      std::filesystem::exists(std::filesystem::symlink_status(platform::PathOf(job.output), ec))) {
    if (options.skipExisting) {
      result.outcome = Outcome::SkippedExisting;
      result.message = path + ": skipped: " + job.output + " is there already";
      return result;
    }
    result.message = path + ": " + job.output +
                     " is there already; give --overwrite to replace it, or --skip-existing";
    return result;
  }
  // The conversion itself is the library's, as any program's.
  pfsconv_conversion c{};
  c.structSize = sizeof c;
  c.path = job.input.path.c_str();
  // The library names a file by its path, and makes text of that lossily
  // for the title; a name it is given must be UTF-8 already.
  if (job.input.path == "-") c.name = path.c_str();
  // A member's copy in the scratch space is named by the container and
  // its path there, which give the title too.
  const std::string memberName = job.input.member ? WellFormedUtf8(path) : "";
  if (job.input.member) c.name = memberName.c_str();
  if (job.output.empty()) {
    c.useOutputFd = 1;
    c.outputFd = platform::StandardOutput();
    c.outputName = "standard output";
  } else {
    c.outputPath = job.output.c_str();
  }
  c.stop = Stopped;
  c.maxSize = options.maxSize;
  // A deleted file says so in the output's description.
  LibraryOptions recovered;
  if (job.input.member && job.input.member->deleted) {
    std::string why;
    recovered = MakeLibraryOptions(options, why);
    const std::string origin =
        "recovered from a deleted file of " +
        WellFormedUtf8(std::filesystem::path(job.input.member->container).filename().string());
    char* refused = nullptr;
    if (!recovered ||
        pfsconv_options_set(recovered.get(), "origin", origin.c_str(), &refused) != PFSCONV_OK) {
      pfsconv_string_free(refused);
      result.message = path + ": " + (why.empty() ? "out of memory" : why);
      return result;
    }
  }
  pfsconv_result* answer = nullptr;
  const pfsconv_status status =
      pfsconv_convert(&c, recovered ? recovered.get() : &library, &answer);
  LibraryResult held(answer);
  if (status == PFSCONV_ERROR_WRITE && c.useOutputFd != 0) EndByPipeIfReaderGone(c.outputFd);
  // Without a result the library could not even allocate one.
  result.message = answer != nullptr ? pfsconv_result_message(answer) : "out of memory";
  // The library's "out of memory" or "unexpected failure", for this document.
  if (status == PFSCONV_ERROR_MEMORY) result.message = path + ": " + result.message;
  if (status == PFSCONV_ERROR_NOT_DOCUMENT && job.input.walked && !options.strict) {
    result.outcome = Outcome::SkippedNotPfs;
    result.message = path + ": skipped: not a PFS document";
    return result;
  }
  // A limit of the user's can be raised; the filter's cannot.
  if (status == PFSCONV_ERROR_TOO_LARGE && options.maxSize != 0 &&
      options.maxSize < PFSCONV_LARGEST_INPUT) {
    result.message += " (--max-size raises it)";
  }
  if (status != PFSCONV_OK && status != PFSCONV_CONVERTED_WITH_WARNINGS) return result;
  result.typeName = pfsconv_result_type_name(answer);
  result.formatId = pfsconv_result_format_id(answer);
  result.outcome = Outcome::Converted;
  if (status == PFSCONV_CONVERTED_WITH_WARNINGS) {
    result.outcome = Outcome::ConvertedWithWarnings;
    for (std::size_t i = 0; i < pfsconv_result_warning_count(answer); ++i) {
      result.warnings.emplace_back(pfsconv_result_warning(answer, i));
    }
  }
  return result;
}

}  // namespace

LibraryOptions MakeLibraryOptions(const Options& options, std::string& error) {
  LibraryOptions library(pfsconv_options_new());
  if (!library) {
    error = "out of memory";
    return nullptr;
  }
  // The options as given: only a code page the user chose is one file
  // names may be in. The converter deflates a package's large member beside
  // its writer.
  std::vector<Setting> settings = {{"format", std::string(options.format->name), {}}};
  settings.insert(settings.end(), options.settings.begin(), options.settings.end());
  settings.push_back({"threads", "1", {}});
  for (const Setting& set : settings) {
    char* why = nullptr;
    if (pfsconv_options_set(library.get(), set.key.c_str(), set.value.c_str(), &why) !=
        PFSCONV_OK) {
      error = why != nullptr ? why : "out of memory";
      pfsconv_string_free(why);
      return nullptr;
    }
  }
  return library;
}

JobResult ConvertOne(const Job& job, const Options& options, const pfsconv_options& library) {
  try {
    return Convert(job, options, library);
  } catch (const std::bad_alloc&) {
    // The batch goes on without this document.
    JobResult failed;
    failed.message = job.input.shown() + ": out of memory";
    return failed;
  }
}

JobResult ConvertOne(const Job& job, const Options& options) {
  std::string error;
  LibraryOptions library = MakeLibraryOptions(options, error);
  if (!library) {
    JobResult failed;
    failed.message = job.input.shown() + ": " + error;
    return failed;
  }
  return ConvertOne(job, options, *library);
}

}  // namespace pfsconv
