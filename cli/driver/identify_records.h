// The forms --identify --json and --csv write their records in: our own, or
// the shapes that siegfried's and DROID's users already read.
#pragma once

#include <memory>
#include <string>

#include "identify/report.h"
#include "options.h"

namespace pfsconv {

class IdentifyRecords {
 public:
  virtual ~IdentifyRecords() = default;
  // What comes before the first file and after the last, as text to write.
  virtual std::string Head() { return {}; }
  // The text of one file: its line or lines (sf -json's one document has
  // none). A shape that gives folders and containers rows of their own
  // writes those before the first file inside them.
  virtual std::string Row(const IdentifyReport& report) = 0;
  virtual std::string Tail() { return {}; }
};

// For --json or --csv in the style asked; null for the plain lines.
std::unique_ptr<IdentifyRecords> MakeIdentifyRecords(const Options& options);

// The shapes of other tools, each in its own file.
std::unique_ptr<IdentifyRecords> MakeSfRecords(bool json, const HashChoice* hash);
std::unique_ptr<IdentifyRecords> MakeDroidRecords(const HashChoice* hash);

}  // namespace pfsconv
