// The --version text, with what the filter says of its build.
#include "driver/version.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "host/filter_host.h"
#include "platform/process.h"

namespace pfsconv {

// Makes the --version text and the build time in it. The date and time come from FilterBuildInfo
// as text, and FilterBuildTime checks their layout before it rearranges them, so what does not fit
// comes back as it was, joined by a space. VersionText sets the result beside the program's name
// and the number of document types.
std::string FilterBuildTime() {
  const FilterBuild filter = FilterBuildInfo();
  // The filter answers the compiler's form: "Dec 23 2026" and "11:49:02".
  static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const std::string& d = filter.date;
  const std::size_t month = d.size() == 11 ? kMonths.find(d.substr(0, 3)) : std::string::npos;
  const bool digits = d.size() == 11 && d[3] == ' ' && d[6] == ' ' &&
                      std::isdigit(static_cast<unsigned char>(d[5])) &&
                      std::all_of(d.begin() + 7, d.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c));
                      });
  // A month must start at a multiple of three: "Dec" is found at 33, while "anF" at 1 straddles
  // two names and is refused.
  if (month == std::string::npos || month % 3 != 0 || !digits || filter.time.size() != 8) {
    return filter.date + " " + filter.time;
  }
  char text[32];
  // Position 33 gives month 12. A day below ten is padded with a space, which becomes a zero: "Jan
  // 3 2026" gives 2026-01-03.
  std::snprintf(text, sizeof text, "%s-%02zu-%c%cT%sZ", d.substr(7, 4).c_str(), month / 3 + 1,
                d[4] == ' ' ? '0' : d[4], d[5], filter.time.c_str());
  return text;
}

std::string VersionText(std::string_view program) {
  std::string name = platform::ProgramName(std::string(program));
  if (name.empty()) name = "pfsconv";
  const FilterBuild filter = FilterBuildInfo();
  return name + " (pfsfilter) " PFSCONV_VERSION "\n" +
         "Filter: libpfsfilter " PFSCONV_VERSION ", " + std::to_string(filter.typeCount) +
         " document types, built " + FilterBuildTime() +
         "\n"
         "Copyright (C) 2026 The pfsfilter developers.\n"
         "License MIT <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace pfsconv
