// Planning the outputs of a run before any is written.
#include "driver/plan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "base/format_names.h"
#include "host/host_file.h"
#include "identify/signature.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace pfsconv {
namespace {

const std::string& ArgumentOf(const Input& in) {
  return in.argument.empty() ? in.path : in.argument;
}

// The name an argument's outputs take under -o DIR: its last component, the
// folder's own name for ".." or "disk1/" (the current folder's contents
// go straight below DIR, which placeOf decides).
fs::path TopName(const std::string& argument) {
  if (argument == "-") return "stdin";
  fs::path path = platform::PathOf(argument).lexically_normal();
  if (!path.empty() && path.filename().empty()) path = path.parent_path();
  fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") {
    std::error_code ec;
    name = fs::weakly_canonical(fs::absolute(platform::PathOf(argument)), ec).filename();
  }
  return name.empty() ? fs::path("root") : name;
}

// For arguments whose names meet: the argument's own path, kept below -o DIR
// (without its root and its "..").
fs::path PathName(const std::string& argument) {
  fs::path out;
  for (const fs::path& part : platform::PathOf(argument).lexically_normal().relative_path()) {
    if (part != ".." && part != "." && !part.empty()) out /= part;
  }
  return out.empty() ? TopName(argument) : out;
}

// Whether the file carries a document's signature; outputs never do.
bool IsDocument(const std::string& path) {
  int fd = platform::OpenToRead(path);
  if (fd < 0) return true;  // unknown: kept, and its own job will say why
  std::uint8_t prefix[kSignatureSpan];
  std::size_t got = 0;
  int error = 0;
  bool read = ReadPrefix(fd, prefix, sizeof prefix, got, error);
  platform::Close(fd);
  return !read || DetectSignature(prefix, got).recognised;
}

}  // namespace

bool PlanJobs(const Options& options, const std::vector<Input>& inputs, std::vector<Job>& jobs,
              std::string& error) {
  const std::string extension(options.format->extension);
  const bool fromFolder =
      std::any_of(inputs.begin(), inputs.end(), [](const Input& in) { return in.walked; });
  // What the user asked, not what the folders hold, makes a batch: one
  // document in a folder goes where many would.
  const bool batch =
      options.inputs.size() > 1 || !options.filesFrom.empty() || fromFolder || inputs.size() > 1;
  std::error_code ec;
  const bool toStdout = (options.output.empty() || options.output == "-") && !options.beside;
  if (batch && options.output == "-") {
    error = "-o - writes one document to standard output, and there are several inputs";
    return false;
  }
  const auto inContainer = std::find_if(inputs.begin(), inputs.end(), [](const Input& in) {
    return in.member && in.member->document;
  });
  if (inContainer != inputs.end() && (options.beside || options.output.empty())) {
    // Beside a member is inside its container, where nothing is written.
    error = "the documents in " + inContainer->member->container + " need -o DIR for their outputs";
    return false;
  }
  if (batch && options.output.empty() && !options.beside) {
    error = std::string(fromFolder ? "a folder needs" : "several inputs need") +
            " -o DIR for the outputs, or --beside to write each beside its input";
    return false;
  }
  const bool toDir = !toStdout && !options.output.empty() &&
                     (batch || fs::is_directory(platform::PathOf(options.output), ec) ||
                      options.output.back() == '/');
  // A file name whose extension is no format's (out.pdf, out.docx): text
  // under that name would mislead.
  const std::string outputExtension =
      platform::NameOf(platform::PathOf(options.output).extension());
  if (!toDir && !toStdout && !options.formatGiven && outputExtension.size() > 1 &&
      FormatFromExtension(options.output) == nullptr) {
    error = "-o " + options.output + ": no output format has the extension " + outputExtension +
            "; the extensions are " + ListFormats(true) + ", or give -t FORMAT";
    return false;
  }
  const fs::path outputPath = platform::PathOf(options.output);
  if (toDir && fs::exists(outputPath, ec) && !fs::is_directory(outputPath, ec)) {
    error = "-o " + options.output + " is not a directory, and there are several inputs";
    return false;
  }
  // A new name with an output format's extension looks meant as one file: a
  // folder of that name would surprise. A trailing slash says "a folder".
  if (toDir && !fs::exists(outputPath, ec) && options.output.back() != '/' &&
      FormatFromExtension(options.output) != nullptr) {
    error = "-o " + options.output +
            " names a file, and there are several inputs; give a directory (ending in '/' to "
            "create it)";
    return false;
  }
  if (toStdout && options.format->binary && platform::IsTerminal(platform::StandardOutput())) {
    error = "not writing " + std::string(options.format->name) +
            " to a terminal; give -o FILE or redirect standard output";
    return false;
  }
  // Under -o DIR each argument's outputs go below its name; arguments whose
  // names meet (a/doc.pfs and b/doc.pfs, disk1/docs and disk2/docs) keep
  // their relative paths instead.
  std::map<fs::path, std::set<std::string>> argumentsByName;
  for (const Input& in : inputs) argumentsByName[TopName(ArgumentOf(in))].insert(ArgumentOf(in));
  auto placeOf = [&](const Input& in) {
    const std::string& argument = ArgumentOf(in);
    // The current folder's contents go straight below DIR, as cp -r . DIR
    // and rsync put them; any other folder keeps its name.
    if (in.walked && platform::PathOf(argument).lexically_normal() == ".") {
      return platform::PathOf(in.relative);
    }
    fs::path top = TopName(argument);
    if (argumentsByName[top].size() > 1) top = PathName(argument);
    return in.walked ? top / platform::PathOf(in.relative) : top;
  };
  // Every input by its device and inode, so that no output overwrites one,
  // whatever path names it.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> inputFiles;
  for (const Input& in : inputs) {
    platform::FileFacts st;
    if (platform::Facts(in.path, st)) inputFiles.emplace(std::pair(st.device, st.inode), in.path);
  }
  // Each output takes its input's name with the new extension; inputs whose
  // names differ only in their extension (LETTER.1 and LETTER.2, a.pfs and
  // a.txt) keep it before the new one, so that none of them is lost.
  auto outputFor = [&](const Input& in, bool keepExtension) {
    fs::path name = toDir ? placeOf(in) : platform::PathOf(in.path);
    if (keepExtension) {
      name += extension;
    } else {
      name.replace_extension(extension);
    }
    return platform::NameOf(toDir ? (platform::PathOf(options.output) / name).lexically_normal()
                                  : name);
  };
  const bool eachNamed = toDir || options.beside;
  std::map<std::string, std::size_t> plain;
  if (eachNamed) {
    for (const Input& in : inputs) ++plain[outputFor(in, false)];
  }
  std::map<std::string, std::size_t> byOutput;
  for (const Input& in : inputs) {
    Job job{in, {}, {}, {}, !eachNamed};
    if (eachNamed) {
      job.output = outputFor(in, false);
      if (plain[job.output] > 1) job.output = outputFor(in, true);
    } else {
      job.output = toStdout ? "" : options.output;  // empty: standard output
    }
    if (!job.output.empty()) {
      auto [it, fresh] = byOutput.emplace(job.output, jobs.size());
      if (!fresh) job.clash = jobs[it->second].input.path;
      platform::FileFacts st;
      if (platform::Facts(job.output, st)) {
        if (auto found = inputFiles.find(std::pair(st.device, st.inode));
            found != inputFiles.end()) {
          job.overwrites = found->second;
        }
      }
    }
    jobs.push_back(std::move(job));
  }
  // A file found in the walk where this run writes an output, and that is no
  // document, is an output of an earlier run: left out, and the plan made
  // again without it. A document there stays an input, and is not written over.
  // Beside the inputs such a file is also where another input, a document,
  // would write had the two names not met, which made it keep its extension.
  std::vector<std::string> earlier;
  auto noteEarlier = [&](const std::string& path) {
    auto input = std::find_if(inputs.begin(), inputs.end(),
                              [&](const Input& in) { return in.path == path; });
    if (input != inputs.end() && input->walked && !IsDocument(input->path) &&
        std::find(earlier.begin(), earlier.end(), path) == earlier.end()) {
      earlier.push_back(path);
    }
  };
  for (const Job& job : jobs) {
    if (!job.overwrites.empty()) noteEarlier(job.overwrites);
    if (!eachNamed || job.output == outputFor(job.input, false)) continue;
    platform::FileFacts st;
    if (!platform::Facts(outputFor(job.input, false), st)) continue;
    auto found = inputFiles.find(std::pair(st.device, st.inode));
    if (found != inputFiles.end() && found->second != job.input.path &&
        IsDocument(job.input.path)) {
      noteEarlier(found->second);
    }
  }
  if (earlier.empty()) return true;
  std::vector<Input> kept;
  for (const Input& in : inputs) {
    if (std::find(earlier.begin(), earlier.end(), in.path) == earlier.end()) kept.push_back(in);
  }
  jobs.clear();
  return PlanJobs(options, kept, jobs, error);
}

}  // namespace pfsconv
