/*
 * Converts or identifies many documents in one run. Paths and list files are first expanded into a
 * flat list of inputs; for a conversion, a plan then gives each input its output and marks those
 * that would overwrite an input or another output. A pool of threads does the work on each item,
 * while the calling thread reports the results in input order. Files are written under a temporary
 * name and renamed when complete. A stop signal is only recorded in one shared atomic, which the
 * workers poll, and the conversion ends by that signal after the pool has finished.
 */
#include "batch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "document_builder.h"
#include "filter_host.h"
#include "identify.h"
#include "sink.h"
#include "trace_writer.h"

namespace fs = std::filesystem;

namespace pfsconv {
namespace {

// A path that is not a folder is taken as it stands, even if it does not exist; the failure then
// shows up when that input is opened. A folder is walked with a stack of pending folders instead
// of recursion.
void AddPath(const std::string& path, std::vector<Input>& inputs, const std::string& skip) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    inputs.push_back({path, fs::path(path).filename().string(), false});
    return;
  }
  std::error_code skipEc;
  const bool skipping = !skip.empty() && fs::is_directory(skip, skipEc);
  // Folder by folder, so that one that cannot be read is reported and the
  // others are still walked. Links to folders are not followed (no loops);
  // links to files are.
  std::vector<Input> found;
  // Folders that fail become inputs that carry an error, so that they are reported and counted as
  // failures like any document.
  std::vector<Input> unreadable;
  std::vector<fs::path> pending{fs::path(path)};
  while (!pending.empty()) {
    fs::path dir = std::move(pending.back());
    pending.pop_back();
    // Both opening the folder and stepping through it report through `ec`. When a step fails
    // midway, the files already found stay in the list and the folder is reported as well.
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code entryEc;
      const fs::path& entry = it->path();
      if (it->is_symlink(entryEc) ? false : it->is_directory(entryEc)) {
        // The outputs of this run, or of an earlier one, are no inputs.
        if (!(skipping && fs::equivalent(entry, skip, entryEc))) pending.push_back(entry);
        continue;
      }
      // This test follows links, so a link to a file passes, while a link to a folder or a broken
      // link is dropped here.
      if (!it->is_regular_file(entryEc)) continue;
      if (entry.filename().string().rfind(".pfsconv-", 0) == 0) continue;  // our temp files
      // The part below the given folder is kept so that PlanJobs can rebuild the same tree under
      // the output directory: "in/x/a.pfs" found under "in" is stored as "x/a.pfs".
      found.push_back({entry.string(), entry.lexically_relative(path).string(), true});
    }
    if (ec) {
      unreadable.push_back({dir.string(), {}, false, "cannot read the directory: " + ec.message()});
      ec.clear();
    }
  }
  // Directory order is unspecified, so sorting makes the order of messages and the choice of which
  // input loses a name clash repeatable. Only this path's finds are sorted; the order in which the
  // user gave the paths stays.
  auto byPath = [](const Input& a, const Input& b) { return a.path < b.path; };
  std::sort(found.begin(), found.end(), byPath);
  std::sort(unreadable.begin(), unreadable.end(), byPath);
  inputs.insert(inputs.end(), found.begin(), found.end());
  inputs.insert(inputs.end(), unreadable.begin(), unreadable.end());
}

bool ReadList(const std::string& name, std::vector<Input>& out, std::string& error,
              const std::string& skip) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (name != "-") {
    file.open(name);
    if (!file) {
      error = name + ": cannot open: " + std::strerror(errno);
      return false;
    }
    in = &file;
  }
  std::string line;
  // Each line goes through AddPath, so a list may name folders too. Blank lines are skipped, and a
  // trailing carriage return is dropped so that lists with Windows line ends work.
  while (std::getline(*in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) AddPath(line, out, skip);
  }
  // The loop ends in the same way at the end of the list and on a read error; only the bad bit
  // tells them apart.
  if (in->bad()) {
    error = name + ": I/O error while reading the list";
    return false;
  }
  return true;
}

mode_t CreationMode() {
  // The mask can only be read by setting it, so it is put back at once. The static makes this
  // happen a single time however many workers ask. With a mask of 022 the result is 0666 & ~022 =
  // 0644.
  static const mode_t mode = [] {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// A signal that asks the program to end (Ctrl-C, a job runner's SIGTERM, a
// closed terminal) is only noted here: the workers take no new file, each
// drops the temporary file it is writing, and RunConvert then ends by the
// same signal. A second such signal ends the program at once.
std::atomic<int> gStopSignal{0};
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void NoteStopSignal(int signal) {
  // The exchange stores the signal and tells in one step whether another came before it. Only then
  // is the default action restored and the signal raised again.
  if (gStopSignal.exchange(signal) != 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
}

bool StopRequested() { return gStopSignal.load() != 0; }

// Installs the handler for the signals that are not ignored (as under nohup).
void NoteStopSignals() {
  for (int signal : kStopSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    // The flags stay zero, so system calls are not restarted automatically: a blocking call in
    // progress may return with EINTR.
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

// Writes `target` through a temporary file beside it, renamed into place once
// `write` has succeeded; a failure leaves nothing behind.
bool WriteAtomically(const std::string& target,
                     const std::function<bool(std::ostream&, std::string&)>& write,
                     std::string& error) {
  // The temporary file must be in the target's own folder, because a rename cannot cross file
  // systems. A bare file name has an empty parent, which stands for the current folder.
  fs::path dir = fs::path(target).parent_path();
  if (dir.empty()) dir = ".";
  // Made only now, so that a document that fails leaves no empty folder.
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  // mkstemp fills in the X's in place, so `temp` holds the real name afterwards. AddPath skips
  // names with this prefix; change both together.
  std::string temp = (dir / ".pfsconv-XXXXXX").string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::fchmod(fd, CreationMode());
  ::close(fd);
  bool ok = false;
  {
    // The inner scope closes the stream before the rename. The flush comes before the check
    // because a full disk may show only when buffered data is written out.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    ok = out.good() && write(out, error);
    out.flush();
    if (ok && !out.good()) {
      ok = false;
      error = std::strerror(errno != 0 ? errno : EIO);
    }
  }
  // A stop that arrived during the write drops the finished file too. After this point the rename
  // goes ahead.
  if (ok && StopRequested()) {
    ok = false;
    error = "stopped";
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Serves failures and warnings alike: for Incomplete it returns the warning that ConvertOne
// attaches to a successful result, and for Converted nothing.
std::string HostError(const std::string& path, const HostResult& r) {
  switch (r.status) {
    case HostStatus::CannotOpen:
      return path + ": cannot open: " + r.detail;
    case HostStatus::NotPfs:
      return path + ": not a PFS document" + (r.detail.empty() ? "" : " (" + r.detail + ")");
    case HostStatus::IoError:
      return path + ": I/O error: " + r.detail;
    case HostStatus::Incomplete:
      return path + ": warning: " + r.detail + "; the output holds the text before that point";
    case HostStatus::Converted:
      break;
  }
  return {};
}

// Compares device and inode, so links and different spellings of a path are seen through. If
// either file cannot be examined the answer is false, which is the usual case for an output that
// does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

class ProgressBar {
 public:
  ProgressBar(std::size_t total, bool shown) : total_(total), shown_(shown) {}
  void Update(std::size_t done, std::size_t failed) {
    if (!shown_) return;
    auto now = std::chrono::steady_clock::now();
    // Redraws at most every 100 ms, except for the last file, so that the bar always gets to show
    // its final count.
    if (done != total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    int width = 80;
    winsize ws{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20) width = ws.ws_col;
    std::string counts = " " + std::to_string(done) + "/" + std::to_string(total_) +
                         (failed != 0 ? " (" + std::to_string(failed) + " failed)" : "");
    // The 3 covers the two brackets and one free column that keeps the line from wrapping. With 80
    // columns and " 3/12" the bar gets 80 - 3 - 5 = 72 cells, of which 3 * 72 / 12 = 18 are
    // filled.
    int barWidth = std::max(10, width - 3 - static_cast<int>(counts.size()));
    auto filled = static_cast<int>(total_ == 0 ? barWidth : done * barWidth / total_);
    std::string line =
        "\r[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "]" + counts;
    std::fputs(line.c_str(), stderr);
    drawn_ = true;
  }
  void Clear() {
    // Erases the line only if a bar is on it, so a message can start in the first column. The next
    // Update that is due draws the bar again.
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

 private:
  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

void Print(const std::string& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
}

unsigned JobCount(const Options& options) {
  if (options.jobs != 0) return options.jobs;
  // The library may return 0 when it cannot tell the number of cores; one worker is used then.
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace

bool CollectInputs(const Options& options, std::vector<Input>& inputs, std::string& error,
                   const std::string& skip) {
  // Nothing removes duplicates here: a file named twice becomes two inputs, and PlanJobs marks the
  // second as a clash.
  for (const std::string& path : options.inputs) AddPath(path, inputs, skip);
  for (const std::string& list : options.filesFrom) {
    if (!ReadList(list, inputs, error, skip)) return false;
  }
  return true;
}

bool PlanJobs(const Options& options, const std::vector<Input>& inputs, std::vector<Job>& jobs,
              std::string& error) {
  const std::string extension(FormatExtension(options.format));
  bool walked =
      std::any_of(inputs.begin(), inputs.end(), [](const Input& in) { return in.walked; });
  std::error_code ec;
  // The output is a directory if it exists as one, ends in a slash, or has to hold several
  // results. Even a single file found by walking a folder counts, since its relative path needs a
  // place.
  bool toDir =
      !options.output.empty() && (fs::is_directory(options.output, ec) ||
                                  options.output.back() == '/' || inputs.size() > 1 || walked);
  if (toDir && fs::exists(options.output, ec) && !fs::is_directory(options.output, ec)) {
    error = "-o " + options.output + " is not a directory, and there are several inputs";
    return false;
  }
  // A new name with an output format's extension looks meant as one file: a
  // folder of that name would surprise. A trailing slash says "a folder".
  if (toDir && !fs::exists(options.output, ec) && options.output.back() != '/' &&
      FormatFromExtension(options.output)) {
    error = "-o " + options.output +
            " names a file, and there are several inputs; give a directory (ending in '/' to "
            "create it)";
    return false;
  }
  if (!toDir && options.output.empty() && inputs.size() == 1 && IsBinaryFormat(options.format) &&
      ::isatty(STDOUT_FILENO)) {
    error = "not writing " + std::string(FormatName(options.format)) +
            " to a terminal; give -o FILE or redirect standard output";
    return false;
  }
  // Every input by its device and inode, so that no output overwrites one,
  // whatever path names it.
  std::map<std::pair<dev_t, ino_t>, std::string> inputFiles;
  for (const Input& in : inputs) {
    struct stat st {};
    // An input that cannot be examined is just left out of the map; its error is reported when it
    // is converted.
    if (::stat(in.path.c_str(), &st) == 0)
      inputFiles.emplace(std::pair(st.st_dev, st.st_ino), in.path);
  }
  // Each output takes its input's name with the new extension; inputs whose
  // names differ only in their extension (LETTER.1 and LETTER.2, a.pfs and
  // a.txt) keep it before the new one, so that none of them is lost.
  auto outputFor = [&](const Input& in, bool keepExtension) {
    // Under an output directory the name is relative to it; otherwise the output goes beside its
    // input. For the extension ".txt", "LETTER.1" gives "LETTER.txt", or "LETTER.1.txt" when the
    // old extension is kept.
    fs::path name = toDir ? fs::path(in.relative) : fs::path(in.path);
    if (keepExtension) {
      name += extension;
    } else {
      name.replace_extension(extension);
    }
    return toDir ? (fs::path(options.output) / name).lexically_normal().string() : name.string();
  };
  const bool eachNamed = toDir || (options.output.empty() && inputs.size() > 1);
  std::map<std::string, std::size_t> plain;
  if (eachNamed) {
    // A first pass counts how many inputs want each plain name, since the choice for one depends
    // on all the others. LETTER.1 and LETTER.2 both count towards "LETTER.txt", so the 2 makes
    // both keep their extensions.
    for (const Input& in : inputs) ++plain[outputFor(in, false)];
  }
  std::map<std::string, std::size_t> byOutput;
  for (const Input& in : inputs) {
    Job job{in, {}, {}, {}};
    if (eachNamed) {
      job.output = outputFor(in, false);
      if (plain[job.output] > 1) job.output = outputFor(in, true);
    } else {
      job.output = options.output;  // one file, or standard output when empty
    }
    if (!job.output.empty()) {
      // The index is the place this job is about to take in `jobs`. emplace keeps the earlier
      // entry, so the first job owns the name and later ones are marked: x/a.pfs and y/a.pfs,
      // given as files, still clash in one output directory.
      auto [it, fresh] = byOutput.emplace(job.output, jobs.size());
      if (!fresh) job.clash = jobs[it->second].input.path;
      struct stat st {};
      if (::stat(job.output.c_str(), &st) == 0) {
        if (auto found = inputFiles.find(std::pair(st.st_dev, st.st_ino));
            found != inputFiles.end()) {
          job.overwrites = found->second;
        }
      }
    }
    jobs.push_back(std::move(job));
  }
  return true;
}

JobResult ConvertOne(const Job& job, const Options& options, const CodePage& codePage) {
  JobResult result;
  const std::string& path = job.input.path;
  // The refusals noted while collecting and planning are answered before the document is opened,
  // so a refused job touches no file. An output that is the job's own input is tested before
  // `overwrites`, which would match as well but with a less direct message.
  if (!job.input.error.empty()) {
    result.message = path + ": " + job.input.error;
    return result;
  }
  if (!job.output.empty() && SameFile(path, job.output)) {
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
  HostResult host;
  std::string error;
  bool written = false;
  if (options.format == Format::Trace) {
    // The trace streams; a document that turns out not to convert leaves no file.
    auto trace = [&](std::ostream& out, std::string& why) {
      TraceWriter writer(out);
      host = RunFilter(path, &writer, HostSettings{});
      if (host.status != HostStatus::Converted && host.status != HostStatus::Incomplete) {
        // The reason lies in the document, not in the output. Returning false makes
        // WriteAtomically drop its temporary file, and the message is then built from `host`
        // further down.
        why.clear();
        return false;
      }
      return true;
    };
    if (job.output.empty()) {
      written = trace(std::cout, error);
      // Buffered output can fail as late as the flush, so the stream is tested after it and not
      // before.
      std::cout.flush();
      if (written && !std::cout.good()) {
        written = false;
        error = "cannot write standard output";
      }
    } else {
      written = WriteAtomically(job.output, trace, error);
    }
  } else {
    // Unlike the trace, the calls are collected first and played into the sink only once the run
    // is known to have produced something. No output is opened for a document that fails. The
    // title is the file name without its extension.
    DocumentBuilder builder(codePage, options.commands);
    host = RunFilter(path, &builder, HostSettings{});
    if (host.status == HostStatus::Converted || host.status == HostStatus::Incomplete) {
      std::unique_ptr<Sink> sink = MakeSink(options.format);
      builder.Play(sink->document(), std::filesystem::path(path).stem().string());
      auto finish = [&](std::ostream& out, std::string& why) { return sink->finish(out, why); };
      if (job.output.empty()) {
        written = finish(std::cout, error);
        std::cout.flush();
        if (written && !std::cout.good()) {
          written = false;
          error = "cannot write standard output";
        }
      } else {
        written = WriteAtomically(job.output, finish, error);
      }
    }
  }

  // Tested before `written`, which is false in this case too and would blame the output for a
  // fault of the document.
  if (host.status != HostStatus::Converted && host.status != HostStatus::Incomplete) {
    result.message = HostError(path, host);
    return result;
  }
  if (!written) {
    result.message = path + ": cannot write " +
                     (job.output.empty() ? std::string("standard output") : job.output) +
                     (error.empty() ? "" : ": " + error);
    return result;
  }
  result.ok = true;
  if (host.status == HostStatus::Incomplete) result.message = HostError(path, host);
  return result;
}

// Runs `work` for each index on the workers and `done` on the calling thread, strictly from 0
// upwards. Code in `done` therefore needs no lock of its own, but a slow item holds back the
// reports of later ones that are already finished.
void RunPool(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
             const std::function<void(std::size_t)>& done) {
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<char> finished(count, 0);
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    // The atomic counter hands each index to exactly one worker, and a worker ends when it draws
    // an index at or past `count`.
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      work(i);
      std::lock_guard lock(mutex);
      // Setting the flag under the mutex also makes the results of work(i) visible to the thread
      // that runs done(i). One wake-up is enough because only that thread waits.
      finished[i] = 1;
      ready.notify_one();
    }
  };
  std::vector<std::thread> threads;
  // At least one thread, but no more than there are items: 8 jobs for 3 files start 3 threads, and
  // no items start none.
  unsigned n = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, jobs), count));
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (std::size_t i = 0; i < count; ++i) {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return finished[i] != 0; });
    // Released before reporting, so that workers are not held up by slow printing.
    lock.unlock();
    done(i);
  }
  for (auto& t : threads) t.join();
}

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
  // Made once before the workers start, so that a directory that cannot be created gives one
  // message and not one for each file.
  if (!options.output.empty() && jobs.size() > 1) {
    std::error_code ec;
    fs::create_directories(options.output, ec);
    if (ec) {
      Print(program, options.output + ": cannot create the output directory: " + ec.message());
      return 1;
    }
  }
  // Installed only now: until here there is no temporary file to remove, and a signal may end the
  // program in its normal way.
  NoteStopSignals();
  std::vector<JobResult> results(jobs.size());
  // Bytes and not vector<bool>, whose packed bits would let workers on neighbouring items write to
  // the same memory.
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
        // Files dropped by a stop count neither as converted nor as failed and print nothing.
        if (skipped[i] != 0) return;
        if (results[i].ok) ++converted;
        if (!results[i].ok) ++failed;
        if (!results[i].message.empty()) {
          bar.Clear();
          Print(program, results[i].message);
        }
        // The reports come in input order, so i + 1 is the number of files dealt with so far.
        bar.Update(i + 1, failed);
      });
  bar.Clear();
  // Ending by the signal itself, with its default action restored, lets the parent process see
  // that the program was interrupted. The return below matters only if the signal does not end it.
  if (int signal = gStopSignal.load(); signal != 0) {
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
          // A folder that could not be read still gets a report, so that the JSON output has a
          // record for it as well.
          reports[i].path = inputs[i].path;
          reports[i].sizeKnown = false;
          reports[i].readable = false;
          reports[i].error = inputs[i].error;
        }
      },
      [&](std::size_t i) {
        const IdentifyReport& r = reports[i];
        // A plain bool is enough, because this part runs only on the calling thread.
        if (!r.recognised) allRecognised = false;
        // In text mode an input that cannot be read goes to standard error; with JSON it stays in
        // the output as a record. Either way the exit status becomes 1 if it was not recognised.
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
