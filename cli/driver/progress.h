// The progress bar of a long run on a terminal.
#pragma once

#include <chrono>
#include <cstddef>

namespace pfsconv {

class ProgressBar {
 public:
  // Not `shown`: every call does nothing.
  ProgressBar(std::size_t total, bool shown) : total_(total), shown_(shown) {}
  // Redrawn on standard error at most ten times a second, and at the end.
  void Update(std::size_t done, std::size_t failed);
  // Takes the bar off its line, so that a message can be printed.
  void Clear();

 private:
  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace pfsconv
