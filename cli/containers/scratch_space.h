// The run's private scratch space: where members of containers are copied
// for the filter to read, within a bound on the space they take.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace pfsconv {

class ScratchSpace {
 public:
  // `budget`: the bytes all copies at a time may take.
  explicit ScratchSpace(std::uint64_t budget);
  ScratchSpace(const ScratchSpace&) = delete;
  ScratchSpace& operator=(const ScratchSpace&) = delete;
  // Removes the folder with everything in it.
  ~ScratchSpace();

  // A new file of the folder, open for writing (-1 with `error` on failure);
  // its name, of our making, in `path`. Made in TMPDIR (else /tmp), mode 0700.
  int Create(std::string& path, std::string& error);
  // Takes `bytes` of the budget; false when they are not left.
  bool Reserve(std::uint64_t bytes);
  // Removes a file made by Create and gives back the bytes it had reserved.
  void Remove(const std::string& path, std::uint64_t reserved);
  // The folder and what it holds go now (before the process ends by a signal).
  void RemoveAll();

  std::uint64_t budget() const { return budget_; }

 private:
  std::mutex mutex_;
  std::string folder_;  // empty until the first file
  std::uint64_t budget_;
  std::uint64_t used_ = 0;
  unsigned next_ = 0;
};

}  // namespace pfsconv
