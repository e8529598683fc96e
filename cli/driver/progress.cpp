// The progress bar, as wide as the terminal.
#include "driver/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/files.h"

namespace pfsconv {

// Paints a one-line bar on standard error, each drawing starting with a carriage return to cover
// the last. Update drops a call that comes too soon after the last drawing unless the total is
// reached; Clear wipes the line until the next Update that draws.
void ProgressBar::Update(std::size_t done, std::size_t failed) {
  if (!shown_) return;
  auto now = std::chrono::steady_clock::now();
  if (done != total_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  int width = 80;
  if (const int columns = platform::TerminalColumns(platform::StandardError()); columns > 20) {
    width = columns;
  }
  std::string counts = " " + std::to_string(done) + "/" + std::to_string(total_) +
                       (failed != 0 ? " (" + std::to_string(failed) + " failed)" : "");
  // The 3 is the two brackets and a column left free: 80 columns and " 50/200" give a bar of 70,
  // with 17 filled.
  int barWidth = std::max(10, width - 3 - static_cast<int>(counts.size()));
  auto filled = static_cast<int>(total_ == 0 ? barWidth : done * barWidth / total_);
  std::string line =
      "\r[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "]" + counts;
  std::fputs(line.c_str(), stderr);
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  drawn_ = false;
}

}  // namespace pfsconv
