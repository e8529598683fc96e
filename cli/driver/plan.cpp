// Planning the outputs of a run before any is written.
#include "driver/plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "formats/format_table.h"

namespace fs = std::filesystem;

namespace pfsconv {

bool PlanJobs(const Options& options, const std::vector<Input>& inputs, std::vector<Job>& jobs,
              std::string& error) {
  const std::string extension(options.format->extension);
  bool walked =
      std::any_of(inputs.begin(), inputs.end(), [](const Input& in) { return in.walked; });
  std::error_code ec;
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
      FormatFromExtension(options.output) != nullptr) {
    error = "-o " + options.output +
            " names a file, and there are several inputs; give a directory (ending in '/' to "
            "create it)";
    return false;
  }
  if (!toDir && options.output.empty() && inputs.size() == 1 && options.format->binary &&
      ::isatty(STDOUT_FILENO)) {
    error = "not writing " + std::string(options.format->name) +
            " to a terminal; give -o FILE or redirect standard output";
    return false;
  }
  // Every input by its device and inode, so that no output overwrites one,
  // whatever path names it.
  std::map<std::pair<dev_t, ino_t>, std::string> inputFiles;
  for (const Input& in : inputs) {
    struct stat st {};
    if (::stat(in.path.c_str(), &st) == 0)
      inputFiles.emplace(std::pair(st.st_dev, st.st_ino), in.path);
  }
  // Each output takes its input's name with the new extension; inputs whose
  // names differ only in their extension (LETTER.1 and LETTER.2, a.pfs and
  // a.txt) keep it before the new one, so that none of them is lost.
  auto outputFor = [&](const Input& in, bool keepExtension) {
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

}  // namespace pfsconv
