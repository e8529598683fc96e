// Output files written through a temporary file.
#include "driver/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "driver/stop_signals.h"

namespace fs = std::filesystem;

namespace pfsconv {
namespace {

mode_t CreationMode() {
  static const mode_t mode = [] {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

bool WriteAtomically(const std::string& target,
                     const std::function<bool(std::ostream&, std::string&)>& write,
                     std::string& error) {
  fs::path dir = fs::path(target).parent_path();
  if (dir.empty()) dir = ".";
  // Made only now, so that a document that fails leaves no empty folder.
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  std::string temp = (dir / ".pfsconv-XXXXXX").string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::fchmod(fd, CreationMode());
  ::close(fd);
  bool ok = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    ok = out.good() && write(out, error);
    out.flush();
    if (ok && !out.good()) {
      ok = false;
      error = std::strerror(errno != 0 ? errno : EIO);
    }
  }
  if (ok && StopRequested()) {
    ok = false;
    error = "stopped";
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace pfsconv
