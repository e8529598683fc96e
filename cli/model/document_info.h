// The document's metadata as every format gives it: its title, what it
// was, when, in what language, and by what converter.
#pragma once

#include <string>

namespace pfsconv {

struct DocumentInfo {
  std::string title;        // may be empty
  std::string description;  // "Original format: ...", or empty
  std::string date;         // the file's modification time, or empty
  std::string language;     // BCP 47, never empty ("und")
  std::string generator;    // the converter and its version
};

}  // namespace pfsconv
