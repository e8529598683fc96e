// The --version text, with what the filter says of its build.
#include "driver/version.h"

#include <filesystem>

#include "host/filter_host.h"
#include "platform/process.h"

namespace pfsconv {

std::string VersionText(std::string_view program) {
  std::string name = platform::ProgramName(std::string(program));
  if (name.empty()) name = "pfsconv";
  const FilterBuild filter = FilterBuildInfo();
  return name + " (pfsfilter) " PFSCONV_VERSION "\n" +
         "Filter: libpfsfilter " PFSCONV_VERSION ", " + std::to_string(filter.typeCount) +
         " document types, built " + filter.date + " " + filter.time +
         "\n"
         "Copyright (C) 2026 The pfsfilter developers.\n"
         "License MIT <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace pfsconv
