// The two modes over many files: converting and identifying.
#include "driver/batch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "base/output_file.h"
#include "containers/scratch_space.h"
#include "driver/conversion_report.h"
#include "driver/convert_one.h"
#include "driver/identify_records.h"
#include "driver/inputs.h"
#include "driver/plan.h"
#include "driver/pool.h"
#include "driver/progress.h"
#include "driver/shown_text.h"
#include "driver/stop_signals.h"
#include "identify/hex_digest.h"
#include "identify/report.h"
#include "platform/files.h"
#include "platform/stop_events.h"

namespace fs = std::filesystem;

namespace pfsconv {
namespace {

// The space the copies of containers' members may take at a time: the
// documents, each within --max-size, and a container inside another (a
// hard disk's image in a zip) while it is walked.
constexpr std::uint64_t kScratchBudget = std::uint64_t{4} << 30;

// The message is an argument and not the format, so a '%' in a file's name is printed as it
// stands.
void Print(const std::string& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), ShownText(message).c_str());
}

unsigned JobCount(const Options& options) {
  if (options.jobs != 0) return options.jobs;
  unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when it cannot tell the number of cores; the pool then gets
  // one worker.
  return cores == 0 ? 1 : cores;
}

const char* StatusName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Converted:
      return "converted";
    case Outcome::ConvertedWithWarnings:
      return "converted-with-warnings";
    case Outcome::SkippedNotPfs:
      return "skipped-not-pfs";
    case Outcome::SkippedExisting:
      return "skipped-existing";
    case Outcome::SkippedDeleted:
      return "skipped-deleted";
    case Outcome::Failed:
      break;
  }
  // Failed leaves the switch to end here. With no default case, a compiler can warn when a new
  // Outcome has no name.
  return "failed";
}

// The report's record of one job: the input as it is now, with its digest.
ReportRecord ReportOf(const Job& job, const JobResult& result) {
  ReportRecord r;
  r.input = job.input.shown();
  r.status = StatusName(result.outcome);
  r.warnings = result.warnings;
  if (result.outcome == Outcome::Failed) r.error = result.message;
  if (const std::optional<Member>& m = job.input.member; m) {
    r.container = m->container;
    r.member = m->inside;
    r.recovered = m->deleted;
    r.sizeKnown = true;
    r.size = m->size;
    r.modified = m->modified;
    r.sha256 = m->digest;
  }
  // For a member that was copied, the path is its copy, whose size and digest replace those the
  // walk gave. The time stays the member's, as the copy's own would be that of the copying.
  // Standard input and members without a copy have no file to look at.
  platform::FileFacts st;
  if (job.input.path != "-" && !job.input.path.empty() && platform::Facts(job.input.path, st)) {
    r.sizeKnown = true;
    r.size = st.size;
    if (!job.input.member) r.modified = UtcTime(st.modified);
    std::string ignored;
    if (st.regular) r.sha256 = FileHexDigest(job.input.path, ignored).value_or("");
  }
  if (!result.formatId.empty()) {
    r.formatId = result.formatId;
    r.typeName = result.typeName;
  }
  // An output that was already there is recorded with its digest as well. An empty output means
  // standard output, which cannot be read back.
  if (result.ok() || result.outcome == Outcome::SkippedExisting) {
    r.output = job.output;
    std::string ignored;
    if (!job.output.empty()) r.outputSha256 = FileHexDigest(job.output, ignored).value_or("");
  }
  return r;
}

IdentifyReport Identify(const std::string& path, const HashChoice* hash);

// A container's member: its copy identified, or what the walk found of it.
IdentifyReport IdentifyMember(const Input& in, const HashChoice* hash) {
  const Member& m = *in.member;
  IdentifyReport r;
  // A member with a copy is identified from it; otherwise the digest and the error come from the
  // walk.
  if (!in.path.empty() && in.error.empty()) {
    r = Identify(in.path, hash);
  } else {
    if (hash) r.hashKind = hash->kind;
    r.digest = m.digest;
    r.readable = in.error.empty();
    r.error = in.error;
  }
  // These replace what Identify took from the copy, so that the report names the member and its
  // container, not a numbered scratch file, and gives the member's own time.
  r.path = in.shown();
  r.container = m.container;
  r.containerKind = m.kind;
  r.member = m.inside;
  r.deleted = m.deleted;
  r.size = m.size;
  r.sizeKnown = true;
  r.modified = m.modified;
  return r;
}

// The library's identification of one file, as the report the forms print.
IdentifyReport Identify(const std::string& path, const HashChoice* hash) {
  pfsconv_result* answer = nullptr;
  pfsconv_identify_file(path.c_str(), hash ? hash->flag : 0, &answer);
  LibraryResult held(answer);
  const pfsconv_identity* id = pfsconv_result_identity(answer);
  IdentifyReport r;
  r.path = path;
  if (id == nullptr) {  // out of memory on the way
    r.readable = false;
    r.sizeKnown = false;
    r.error = pfsconv_result_message(answer);
    return r;
  }
  r.path = id->path;
  r.size = id->size;
  r.sizeKnown = id->sizeKnown != 0;
  r.modified = id->modified;
  if (hash) r.hashKind = hash->kind;
  r.digest = id->digest;
  r.recognised = id->recognised != 0;
  r.typeName = id->typeName;
  r.signature.recognised = r.recognised;
  r.signature.layout = id->layout;
  r.signature.generation = id->generation;
  r.signature.typeId = static_cast<std::int16_t>(id->typeId);
  r.signature.text = id->signature;
  r.signature.offset = id->signatureOffset;
  r.leftMargin = id->leftMargin;
  r.rightMargin = id->rightMargin;
  r.tabCount = id->tabCount;
  r.headerLines = id->headerLines;
  r.footerLines = id->footerLines;
  for (std::size_t i = 0; i < pfsconv_result_warning_count(answer); ++i) {
    r.warnings.emplace_back(pfsconv_result_warning(answer, i));
  }
  // A file that could not be read still has an identity, with its error in it; a missing identity,
  // handled above, means the library could not build the answer at all.
  r.readable = id->readable != 0;
  r.error = id->error;
  return r;
}

}  // namespace

// Everything that can stop the whole run is checked before the first conversion: options, inputs,
// plan, output folder, report. Bad options, a plan that fails and a report that would mix with the
// documents return 2; trouble with inputs, folders or opening the report returns 1. After that a
// failing file is counted and the others go on.
int RunConvert(const Options& options, const std::string& program) {
  std::string error;
  LibraryOptions library = MakeLibraryOptions(options, error);
  if (!library) {
    Print(program, error);
    return 2;
  }
  std::vector<Input> inputs;
  // Must outlive the pool: the jobs read members from the copies in this folder, which the
  // destructor removes.
  ScratchSpace scratch(kScratchBudget);
  if (!CollectInputs(options, inputs, error, &scratch)) {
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
  // With several jobs the output names a folder, made here before the workers need it. A folder
  // that exists already is no error.
  if (!options.output.empty() && jobs.size() > 1) {
    std::error_code ec;
    fs::create_directories(platform::PathOf(options.output), ec);
    if (ec) {
      Print(program, options.output + ": cannot create the output directory: " + ec.message());
      return 1;
    }
  }
  ConversionReport report;
  if (!options.report.empty()) {
    const bool toStdout =
        std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.output.empty(); });
    if (options.report == "-" && toStdout) {
      Print(program, "--report - needs the outputs in files; give -o");
      return 2;
    }
    if (!report.Open(options.report, options.reportCsv, options, error)) {
      Print(program, error);
      return 1;
    }
  }
  NoteStopSignals();
  // Sized in advance so that each worker writes its own element, without a lock.
  std::vector<JobResult> results(jobs.size());
  std::vector<ReportRecord> records(report.open() ? jobs.size() : 0);
  // char and not bool: vector<bool> packs its elements into shared bits, and workers setting
  // neighbours would race.
  std::vector<char> skipped(jobs.size(), 0);
  std::map<Outcome, std::size_t> count;
  ProgressBar bar(jobs.size(), !options.quiet && jobs.size() > 4 &&
                                   platform::IsTerminal(platform::StandardError()));
  RunPool(
      jobs.size(), JobCount(options),
      [&](std::size_t i) {
        if (StopRequested()) {
          skipped[i] = 1;
          return;
        }
        results[i] = ConvertOne(jobs[i], options, *library);
        // A failure after a stop request is taken as a result of the stop, so it is not counted,
        // reported or printed. A conversion that still succeeded is kept.
        if (!results[i].ok() && StopRequested()) skipped[i] = 1;  // dropped on the way out
        // Built in the worker, so that reading the files again for their digests is shared among
        // the threads.
        if (report.open()) records[i] = ReportOf(jobs[i], results[i]);
      },
      [&](std::size_t i) {
        if (skipped[i] != 0) return;
        const JobResult& result = results[i];
        // The count, the report and the bar are used here without a lock, and i + 1 is given to
        // the bar as the number done. This callback therefore needs to be called for one job at a
        // time, in the order of the jobs.
        ++count[result.outcome];
        if (report.open()) report.Write(records[i]);
        // Errors always; warnings unless --quiet; skips and successes with -v.
        std::string line = result.message;
        if (result.outcome == Outcome::Converted) {
          line = jobs[i].input.shown() + " -> " +
                 (jobs[i].output.empty() ? "standard output" : jobs[i].output);
        }
        const bool shown = result.outcome == Outcome::Failed ||
                           (result.outcome == Outcome::ConvertedWithWarnings && !options.quiet) ||
                           options.verbose;
        if (shown && !line.empty()) {
          // The bar is taken off the terminal first, so that the message does not run into it.
          bar.Clear();
          Print(program, line);
        }
        bar.Update(i + 1, count[Outcome::Failed]);
      });
  bar.Clear();
  // Closed before the check for a signal, since a stopped run ends below without destructors. A
  // report that cannot be finished makes the exit code 1 even when each file converted.
  if (!report.Close(error)) {
    Print(program, error);
    ++count[Outcome::Failed];
  }
  const std::size_t converted = count[Outcome::Converted] + count[Outcome::ConvertedWithWarnings];
  if (int signal = StopSignal(); signal != 0) {
    std::fprintf(stderr, "%s: stopped by %s; converted %zu of %zu files\n", program.c_str(),
                 platform::StopEventName(signal).c_str(), converted, jobs.size());
    std::fflush(stderr);
    scratch.RemoveAll();  // the signal ends the process without the destructors
    platform::EndByStopEvent(signal);
  }
  if (jobs.size() > 1 && !options.quiet) {
    // The converted files are named even at zero, the other outcomes when there are some: "10
    // files: 7 converted, 2 skipped as not PFS documents, 1 failed".
    std::string summary = std::to_string(jobs.size()) +
                          " files: " + std::to_string(count[Outcome::Converted]) + " converted";
    const std::pair<Outcome, const char*> parts[] = {
        {Outcome::ConvertedWithWarnings, " converted with warnings"},
        {Outcome::SkippedNotPfs, " skipped as not PFS documents"},
        {Outcome::SkippedExisting, " skipped as converted already"},
        {Outcome::SkippedDeleted, " skipped as deleted (--deleted recovers them)"},
        {Outcome::Failed, " failed"},
    };
    for (const auto& [outcome, words] : parts) {
      if (count[outcome] != 0) summary += ", " + std::to_string(count[outcome]) + words;
    }
    Print(program, summary);
  }
  // A failure outranks warnings; skipped files alone leave the exit code 0.
  if (count[Outcome::Failed] != 0) return 1;
  return count[Outcome::ConvertedWithWarnings] != 0 ? kExitWarnings : 0;
}

// Workers fill one report for each input, and the second callback prints it, as a plain line or,
// when MakeIdentifyRecords gives a form, as a row between its head and tail. Results go to
// standard output, messages to standard error.
int RunIdentify(const Options& options, const std::string& program) {
  std::vector<Input> inputs;
  std::string error;
  ScratchSpace scratch(kScratchBudget);
  if (!CollectInputs(options, inputs, error, &scratch)) {
    Print(program, error);
    return 1;
  }
  std::vector<IdentifyReport> reports(inputs.size());
  bool failed = false;
  FdStream out(platform::StandardOutput());
  const std::unique_ptr<IdentifyRecords> records = MakeIdentifyRecords(options);
  if (records) out << records->Head();
  RunPool(
      inputs.size(), JobCount(options),
      [&](std::size_t i) {
        // Members come first, even those with an error, since IdentifyMember also fills in the
        // container's details.
        if (inputs[i].member) {
          reports[i] = IdentifyMember(inputs[i], options.hash);
        } else if (inputs[i].error.empty()) {
          reports[i] = Identify(inputs[i].path, options.hash);
        } else {
          reports[i].path = inputs[i].shown();
          reports[i].sizeKnown = false;
          reports[i].readable = false;
          reports[i].error = inputs[i].error;
        }
        if (inputs[i].walked) reports[i].walkedFrom = inputs[i].argument;
      },
      [&](std::size_t i) {
        const IdentifyReport& r = reports[i];
        // As a conversion: what a walk finds that is no document is skipped,
        // not failed, unless --strict; a named file must be one.
        if (!r.readable || (!r.recognised && (!inputs[i].walked || options.strict))) failed = true;
        // The plain form sends an unreadable file to standard error; the record forms keep it as a
        // row with its error.
        if (!r.readable && !records) {
          Print(program, r.path + ": " + r.error);
          return;
        }
        // After a failed write nothing more is printed, but the remaining reports are still gone
        // through.
        if (out.error() == 0)
          out << (records ? records->Row(r) : ShownText(IdentifyLine(r)) + "\n");
      });
  if (records) out << records->Tail();
  // Flushed before the check, because a full disk may not show until the buffered bytes are
  // written.
  out.flush();
  if (out.error() != 0) {
    Print(program, "cannot write standard output: " + std::string(std::strerror(out.error())));
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace pfsconv
