// Walking the arguments, the lists and the directories for documents.
#include "driver/inputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "containers/container_walk.h"
#include "driver/pool.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace pfsconv {
namespace {

void AddPath(const std::string& path, std::vector<Input>& inputs) {
  std::error_code ec;
  if (!fs::is_directory(platform::PathOf(path), ec)) {
    inputs.push_back({path, fs::path(path).filename().string(), false, {}, path});
    return;
  }
  // Folder by folder, so that one that cannot be read is reported and the
  // others are still walked. Links to folders are not followed (no loops);
  // links to files are.
  std::vector<Input> found;
  std::vector<Input> unreadable;
  const fs::path top = platform::PathOf(path);
  std::vector<fs::path> pending{top};
  while (!pending.empty()) {
    fs::path dir = std::move(pending.back());
    pending.pop_back();
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code entryEc;
      const fs::path& entry = it->path();
      if (it->is_symlink(entryEc) ? false : it->is_directory(entryEc)) {
        pending.push_back(entry);
        continue;
      }
      if (!it->is_regular_file(entryEc)) continue;
      if (platform::NameOf(entry.filename()).rfind(".pfsconv-", 0) == 0)
        continue;  // our temp files
      found.push_back({platform::NameOf(entry),
                       platform::NameOf(entry.lexically_relative(top)),
                       true,
                       {},
                       path});
    }
    if (ec) {
      unreadable.push_back(
          {platform::NameOf(dir), {}, true, "cannot read the directory: " + ec.message(), path});
      ec.clear();
    }
  }
  auto byPath = [](const Input& a, const Input& b) { return a.path < b.path; };
  std::sort(found.begin(), found.end(), byPath);
  std::sort(unreadable.begin(), unreadable.end(), byPath);
  inputs.insert(inputs.end(), found.begin(), found.end());
  inputs.insert(inputs.end(), unreadable.begin(), unreadable.end());
}

// The whole list, read with the system's reason for a failure.
bool ReadList(const Options& options, const std::string& name, std::vector<Input>& out,
              std::string& error) {
  int fd = platform::StandardInput();
  if (name != "-") {
    fd = platform::OpenToRead(name);
    if (fd < 0) {
      error = name + ": cannot open: " + std::strerror(errno);
      return false;
    }
  }
  std::string text;
  char buffer[65536];
  long got = 0;
  while ((got = platform::ReadSome(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  const int failure = got < 0 ? errno : 0;
  if (fd != platform::StandardInput()) platform::Close(fd);
  if (failure != 0) {
    error = (name == "-" ? std::string("standard input") : name) +
            ": cannot read the list: " + std::strerror(failure);
    return false;
  }
  // A line, or with -0 a NUL-ended name. A NUL inside a line means a list
  // made for -0: taking the name before it would convert the wrong file.
  const char end = options.nullSeparated ? '\0' : '\n';
  std::istringstream lines(text);
  std::string line;
  for (std::size_t number = 1; std::getline(lines, line, end); ++number) {
    if (!options.nullSeparated && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\0') != std::string::npos) {
      error = name + ":" + std::to_string(number) +
              ": a name holds a NUL byte; give -0 for a NUL-separated list";
      return false;
    }
    if (!line.empty()) AddPath(line, out);
  }
  return true;
}

unsigned Threads(const Options& options) {
  if (options.jobs != 0) return options.jobs;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

// Each file that is a container gives way to its members, a folder's files
// below the container's name; the files are looked at side by side.
void OpenContainers(const Options& options, std::vector<Input>& inputs, ScratchSpace& scratch) {
  ContainerLimits limits;
  limits.maxDocument = options.maxSize;
  limits.copyDeleted = options.mode == Mode::Identify || options.deleted;
  // The records name a digest for every input: --hash, or a report.
  // The report's is the SHA-256.
  limits.hash = options.mode == Mode::Identify ? options.hash != nullptr : !options.report.empty();
  if (options.mode == Mode::Identify && options.hash) limits.hashKind = options.hash->kind;
  std::vector<ContainerWalk> walks(inputs.size());
  RunPool(
      inputs.size(), Threads(options),
      [&](std::size_t i) {
        if (inputs[i].error.empty() && inputs[i].path != "-") {
          walks[i] = WalkContainer(inputs[i].path, scratch, limits);
        }
      },
      [](std::size_t) {});
  std::vector<Input> expanded;
  expanded.reserve(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Input& container = inputs[i];
    ContainerWalk& walk = walks[i];
    if (!walk.container) {
      expanded.push_back(std::move(container));
      continue;
    }
    // A named container's members go below its name, as a folder's do.
    const std::string below = container.walked ? container.relative + "/" : "";
    for (ContainerMember& m : walk.members) {
      Input in{m.copy, below + m.inside, true, m.error, container.argument};
      if (m.tooLarge) in.error = "larger than the size limit (--max-size raises it)";
      in.member = Member{container.path, walk.kind, m.shown,   m.size,
                         m.modified,     m.digest,  m.deleted, m.document};
      expanded.push_back(std::move(in));
    }
    if (!walk.error.empty()) {
      Input failed{"", container.relative, true, walk.kind + ": " + walk.error, container.argument};
      failed.path = container.path;
      expanded.push_back(std::move(failed));
    }
  }
  inputs = std::move(expanded);
}

}  // namespace

bool CollectInputs(const Options& options, std::vector<Input>& inputs, std::string& error,
                   ScratchSpace* scratch) {
  for (const std::string& path : options.inputs) AddPath(path, inputs);
  for (const std::string& list : options.filesFrom) {
    if (!ReadList(options, list, inputs, error)) return false;
  }
  if (scratch != nullptr) OpenContainers(options, inputs, *scratch);
  return true;
}

}  // namespace pfsconv
