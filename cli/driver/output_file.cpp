// Output files: unnamed until complete, or written straight where they are
// no file.
#include "driver/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace pfsconv {
namespace {

constexpr std::string_view kTemporaryPrefix = ".pfsconv-";
constexpr std::int64_t kOldTemporaryAge = 24 * 60 * 60;  // seconds

std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

// A write that answers EPIPE where the reader has gone, rather than raising
// SIGPIPE, which would end a host that never chose to die of it: a socket
// is sent to without the signal; a pipe is written with SIGPIPE held back on
// this thread, and one the write raised taken back before it is let through,
// unless one was waiting already.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
  const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
  if (sent >= 0 || errno != ENOTSOCK) return sent;
  sigset_t pipe, held, waiting;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &held);
  const bool waited = ::sigpending(&waiting) == 0 && sigismember(&waiting, SIGPIPE) == 1;
  const ssize_t put = ::write(fd, data, size);
  const int error = errno;
  if (put < 0 && error == EPIPE && !waited) {
    const timespec now{};
    while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &held, nullptr);
  errno = error;
  return put;
}

// The end of the chain of links at `path`; `path` itself when it is none.
bool FollowLinks(std::string& path, std::string& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(PATH_MAX, '\0');
    ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) {
      error = Reason(errno);
      return false;
    }
    link.resize(static_cast<std::size_t>(n));
    fs::path next(link);
    path = next.is_absolute() ? next.string() : (fs::path(path).parent_path() / next).string();
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
      error = "a link to " + path + ", which does not exist";
      return false;
    }
  }
  error = Reason(ELOOP);
  return false;
}

// Closes `fd`; a write error that shows only now turns `ok` false.
bool CloseChecked(int fd, bool ok, std::string& error) {
  if (::close(fd) != 0 && ok) {
    error = Reason(errno);
    return false;
  }
  return ok;
}

// Removes the temporary files that a killed run left in `dir`, once a run.
void RemoveStaleTemporaries(const fs::path& dir) {
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  {
    std::lock_guard lock(mutex);
    if (!cleaned.insert(dir.string()).second) return;
  }
  std::error_code ec;
  const std::time_t now = std::time(nullptr);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (IsStaleTemporary(it->path().filename().string(), now - st.st_mtime)) {
      ::unlink(it->path().c_str());
    }
  }
}

// Puts the complete unnamed file `fd` at `path`: linked there when the name is
// new, else linked under a temporary name and renamed over the old file.
bool Place(int fd, const std::string& path, bool replacing, std::string& error) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (!replacing &&
      ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  if (!replacing && errno != EEXIST) {
    error = Reason(errno);
    return false;
  }
  std::string temp = (fs::path(path).parent_path() / TemporaryName()).string();
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    error = Reason(errno);
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = Reason(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool WriteDescriptor(int fd, const OutputWrite& write, std::string& error) {
  FdStream out(fd);
  bool ok = write(out, error);
  out.flush();
  if (out.error() != 0) {
    error = Reason(out.error());
    return false;
  }
  return ok;
}

FdStream::FdStream(int fd) : std::ostream(nullptr) {
  buffer_.fd = fd;
  buffer_.space.resize(1 << 16);
  buffer_.Drain();  // sets the put area
  rdbuf(&buffer_);
}

FdStream::FdStream(std::function<int(int&)> open) : FdStream(-1) { buffer_.open = std::move(open); }

FdStream::~FdStream() { buffer_.Drain(); }

bool FdStream::Open() { return buffer_.Open(); }

bool FdStream::Buffer::Open() {
  if (fd < 0 && error == 0) {
    fd = open ? open(error) : -1;
    if (fd < 0 && error == 0) error = EBADF;
  }
  return error == 0;
}

bool FdStream::Buffer::Drain() {
  const char* at = pbase();
  if (at < pptr()) Open();
  while (at < pptr() && error == 0) {
    ssize_t n = WriteWithoutSigpipe(fd, at, static_cast<std::size_t>(pptr() - at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    at += n;
  }
  setp(space.data(), space.data() + space.size());
  return error == 0;
}

FdStream::Buffer::int_type FdStream::Buffer::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int FdStream::Buffer::sync() { return Drain() ? 0 : -1; }

bool WriteOutputFile(const std::string& target, const OutputWrite& write, std::string& error,
                     const StopCheck& stopped) {
  struct stat st {};
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = Reason(EISDIR);
    return false;
  }
  // A device or a pipe: its reader wants the bytes, not a file in its place;
  // so does a descriptor named in /dev or /proc, such as /dev/stdout.
  if (exists &&
      (!S_ISREG(st.st_mode) || target.rfind("/dev/", 0) == 0 || target.rfind("/proc/", 0) == 0)) {
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = Reason(errno);
      return false;
    }
    return CloseChecked(fd, WriteDescriptor(fd, write, error), error);
  }
  std::string path = target;
  if (!FollowLinks(path, error)) return false;
  exists = ::stat(path.c_str(), &st) == 0;
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  std::string temp;
  // Opened at the first byte, so that a document that fails before it leaves
  // no empty folder; unnamed until it is complete, so that even a kill leaves
  // nothing, or where the file system has no unnamed files, under a name that
  // a later run removes.
  auto open = [&](int& failure) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      failure = ec.value();
      return -1;
    }
    RemoveStaleTemporaries(dir);
    // The unnamed file is linked through /proc, which a chroot may lack.
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    int fd = linkable ? ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (fd < 0 && (!linkable || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      temp = (dir / (TemporaryName() + "-XXXXXX")).string();
      fd = ::mkostemp(temp.data(), O_CLOEXEC);
      if (fd >= 0) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
      }
    }
    if (fd < 0) {
      failure = errno;
      return -1;
    }
    if (exists) {
      // The file keeps its owner, where we may give it, and its mode.
      if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Not ours to give: the new file is the writer's, as when cp makes one.
      }
      ::fchmod(fd, st.st_mode & 07777);
    }
    return fd;
  };
  int fd = -1;
  bool ok = false;
  {
    FdStream out(open);
    ok = write(out, error);
    if (ok) out.Open();  // an empty output is a file too
    out.flush();
    if (out.error() != 0) {
      ok = false;
      error = Reason(out.error());
    }
    fd = out.fd();
  }
  if (ok && stopped()) {
    ok = false;
    error = "stopped";
  }
  if (fd < 0) return false;
  if (temp.empty()) {
    bool placed = ok && Place(fd, path, exists, error);
    ok = CloseChecked(fd, placed, error);
    if (placed && !ok) ::unlink(path.c_str());
  } else {
    ok = CloseChecked(fd, ok, error);
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
      ok = false;
      error = Reason(errno);
    }
    if (!ok) ::unlink(temp.c_str());
  }
  return ok;
}

bool WriteStandardOutput(const OutputWrite& write, std::string& error) {
  return WriteDescriptor(STDOUT_FILENO, write, error);
}

bool CloseStandardOutput(std::string& error) {
  if (::close(STDOUT_FILENO) == 0 || errno == EBADF) return true;
  error = Reason(errno);
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

namespace {

// This machine and PID namespace as 16 hex digits, so that a process id in
// a temporary file's name is judged only where it means that process: a
// shared folder (NFS, a volume of several containers) holds names that other
// machines and namespaces made. The kernel's boot id tells machines (and
// boots) apart, the PID namespace's inode containers on one kernel; both
// hashed (FNV-1a). All zeros where /proc does not tell them.
const std::string& MachineToken() {
  static const std::string token = [] {
    std::string boot;
    if (std::FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
      char line[64] = {};
      if (std::fgets(line, sizeof line, f) != nullptr) boot = line;
      std::fclose(f);
    }
    char ns[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
    if (boot.empty() || n <= 0) return std::string(16, '0');
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : boot + "/" + std::string(ns, static_cast<std::size_t>(n))) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(hex);
  }();
  return token;
}

bool IsHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::string TemporaryName() {
  static std::atomic<unsigned> serial{0};
  return std::string(kTemporaryPrefix) + MachineToken() + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(serial.fetch_add(1));
}

bool IsStaleTemporary(const std::string& name, std::int64_t ageSeconds) {
  if (name.rfind(kTemporaryPrefix, 0) != 0) return false;
  const std::string_view rest = std::string_view(name).substr(kTemporaryPrefix.size());
  // Ours: TOKEN-PID-SERIAL[-XXXXXX]; an earlier version's PID-SERIAL[-XXXXXX]
  // or, earlier still, XXXXXX of mkstemp alone. Nothing else is ours.
  const bool tokened = rest.size() > 17 && rest[16] == '-' && IsHex(rest.substr(0, 16));
  std::string_view pidAt = tokened ? rest.substr(17) : rest;
  char* end = nullptr;
  const std::string digits(pidAt);
  const long pid = std::strtol(digits.c_str(), &end, 10);
  const bool numbered = !digits.empty() && digits[0] >= '0' && digits[0] <= '9' && *end == '-' &&
                        pid > 0 && pid <= INT_MAX;
  const bool mkstempOnly =
      !tokened && rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
      });
  if (!numbered && !mkstempOnly) return false;
  // A process id is asked about only on the machine and in the namespace
  // that made the name; any other name of ours is left to its own writer
  // for a day, far longer than any conversion writes without a byte.
  const bool here =
      tokened && rest.substr(0, 16) == MachineToken() && MachineToken() != std::string(16, '0');
  if (here && numbered) return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  return ageSeconds >= kOldTemporaryAge;
}

}  // namespace pfsconv
