// The process as the system starts it: its arguments in UTF-8 and its name.
#pragma once

#include <string>
#include <vector>

namespace pfsconv::platform {

// The command line's arguments in UTF-8 (Windows gives them in UTF-16, read
// again from the system rather than from argv), with the standard streams
// made binary and the console, where there is one, shown UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The name the program was started by, without folder or ".exe": the name
// its messages give and its aliases are told by.
std::string ProgramName(const std::string& argument0);

}  // namespace pfsconv::platform
