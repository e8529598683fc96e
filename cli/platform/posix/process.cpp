// The process on POSIX systems: arguments are bytes already.
#include "platform/process.h"

#include <filesystem>

namespace pfsconv::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string ProgramName(const std::string& argument0) {
  return std::filesystem::path(argument0).filename().string();
}

}  // namespace pfsconv::platform
