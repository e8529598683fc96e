// The process on Windows: arguments from the UTF-16 command line.
#include <windows.h>
//
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <filesystem>

#include "platform/process.h"
#include "platform/windows/wide.h"

namespace pfsconv::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // Bytes go out as they are: no \r before \n, no stop at a ^Z.
  for (int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

std::string ProgramName(const std::string& argument0) {
  std::string name = Utf8(std::filesystem::path(Wide(argument0)).filename().wstring());
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".exe") name.resize(name.size() - 4);
  }
  return name;
}

}  // namespace pfsconv::platform
