// The documents of a run: the arguments and --files-from lists, with the
// directories among them walked.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace pfsconv {

struct Input {
  std::string path;
  std::string relative;       // relative to the walked directory; the file's name if none
  bool walked = false;        // found by walking a directory
  std::string error = {};     // set when the walk of this directory failed here
  std::string argument = {};  // the argument or list line that named it
};

// Arguments and --files-from lists in order, directories walked recursively
// (sorted), our temporary files left out. A folder that cannot be read
// becomes an input with its error. Returns false with a message when a list
// cannot be read.
bool CollectInputs(const Options& options, std::vector<Input>& inputs, std::string& error);

}  // namespace pfsconv
