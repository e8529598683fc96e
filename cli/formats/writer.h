// What every format is to the converter: it takes the filter's calls for one
// document and, once they are all in, writes the format's bytes.
#pragma once

#include <ostream>
#include <string>

#include "base/look.h"
#include "host/filter_output.h"
#include "host/stop_check.h"

namespace pfsconv {

class CodePage;

// What a format may want to know of the conversion.
struct WriterSettings {
  const CodePage& codePage;
  bool commands = false;  // keep command text and the spaces of blank lines
  std::string title;      // the document's title, from its file name
  Look look;
  StopCheck stopped = {};  // asked on the way: true abandons the output
  // Reads the input again, for a format whose spool of the document failed;
  // empty: that failure fails the output.
  ReadAgain readAgain = {};
  // Where the input came from ("recovered from a deleted file of
  // floppy.img"), said after the original format in the description.
  std::string origin = {};
  // Whether a package's large member may be deflated on a thread of its
  // own: the library starts no thread unless its caller allows one.
  bool threads = false;
};

class Writer {
 public:
  virtual ~Writer() = default;
  // Where the filter's output calls go. A format that writes as they come
  // (the trace) writes to `out`, which finish() then gets as well.
  virtual FilterOutput& calls(std::ostream& out) = 0;
  // Writes the finished output; false with a message when that fails.
  virtual bool finish(std::ostream& out, std::string& error) = 0;
};

}  // namespace pfsconv
