// What --identify says about one file, and the two forms it says it in.
#pragma once

#include <cstdint>
#include <string>

#include "identify/signature.h"

namespace pfsconv {

struct IdentifyReport {
  std::string path;
  std::uint64_t size = 0;
  bool sizeKnown = true;  // false when the file could not even be looked at
  bool recognised = false;
  std::string typeName;
  Signature signature;
  int leftMargin = 0;  // 0-based columns, a tenth of an inch each
  int rightMargin = 0;
  int tabCount = 0;
  int headerLines = 0;
  int footerLines = 0;
  bool readable = true;
  std::string error;  // why it could not be read, or why the filter disagrees
};

// "FILE: TYPE NAME (layout N[, generation G])" or "FILE: not a PFS document".
std::string IdentifyLine(const IdentifyReport& report);
std::string IdentifyJson(const IdentifyReport& report);

}  // namespace pfsconv
