// Files on POSIX systems.
#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace pfsconv::platform {
namespace {

// Wraps the POSIX calls for files, descriptors, terminals and processes, mostly passing failure on
// through errno. Reads and writes are repeated on EINTR, so callers see only real results, which
// may still be short. An output begins in CreateOutput, either unnamed or under a temporary name;
// the unnamed kind gets its final name from NameUnnamed, while a file with a name can be moved
// into place by RenameOver. Both ways end in a link or rename, so the final path does not show a
// half-written file.
void FactsFrom(const struct stat& st, FileFacts& facts) {
  facts.regular = S_ISREG(st.st_mode);
  facts.directory = S_ISDIR(st.st_mode);
  facts.link = S_ISLNK(st.st_mode);
  facts.pipe = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  facts.size = static_cast<std::uint64_t>(st.st_size);
  facts.modified = st.st_mtime;
  facts.device = static_cast<std::uint64_t>(st.st_dev);
  facts.inode = static_cast<std::uint64_t>(st.st_ino);
  // Drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes 0644.
  facts.mode = st.st_mode & 07777;
  facts.owner = st.st_uid;
  facts.group = st.st_gid;
}

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) { return utf8; }
std::string NameOf(const std::filesystem::path& path) { return path.string(); }

bool Facts(const std::string& path, FileFacts& facts, bool follow) {
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
  FactsFrom(st, facts);
  return true;
}

bool FactsOf(int fd, FileFacts& facts) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  FactsFrom(st, facts);
  return true;
}

// O_NONBLOCK lets the open of a FIFO return at once even when it has no writer; it stays set on
// the descriptor until MakeBlocking clears it.
int OpenToRead(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

int OpenToWrite(const std::string& path, bool create) {
  return create ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                : ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
}

void MakeBlocking(int fd) {
  if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

long ReadSome(int fd, void* dest, std::size_t size) {
  ssize_t got;
  while ((got = ::read(fd, dest, size)) < 0 && errno == EINTR) {
  }
  return got;
}

// A socket is sent to without the signal; a pipe is written with SIGPIPE
// held back on this thread, and one the write raised taken back before it
// is let through, unless one was waiting already: a host that never chose
// to die of SIGPIPE is not ended by it.
long WriteSome(int fd, const void* data, std::size_t size) {
  ssize_t sent;
  while ((sent = ::send(fd, data, size, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  // Anything but a socket answers ENOTSOCK with nothing sent, so only then is the data written
  // again by write.
  if (sent >= 0 || errno != ENOTSOCK) return sent;
  sigset_t pipe, held, waiting;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &held);
  const bool waited = ::sigpending(&waiting) == 0 && sigismember(&waiting, SIGPIPE) == 1;
  ssize_t put;
  while ((put = ::write(fd, data, size)) < 0 && errno == EINTR) {
  }
  // Kept because the signal calls below may change errno before the caller reads it.
  const int error = errno;
  if (put < 0 && error == EPIPE && !waited) {
    // A zero timeout makes this a poll: it takes the pending SIGPIPE, or returns at once if there
    // is none.
    const timespec now{};
    while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &held, nullptr);
  errno = error;
  return put;
}

long ReadAt(int fd, void* dest, std::size_t size, std::uint64_t offset) {
  ssize_t got;
  while ((got = ::pread(fd, dest, size, static_cast<off_t>(offset))) < 0 && errno == EINTR) {
  }
  return got;
}

long WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  ssize_t put;
  while ((put = ::pwrite(fd, data, size, static_cast<off_t>(offset))) < 0 && errno == EINTR) {
  }
  return put;
}

int Close(int fd) { return ::close(fd); }

bool Truncate(int fd, std::uint64_t size) {
  // ftruncate leaves the offset where it was; without the seek, a file cut from 100 bytes to 10
  // would get 90 zero bytes before the next write.
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
         ::lseek(fd, static_cast<off_t>(size), SEEK_SET) == static_cast<off_t>(size);
}

void SetModified(int fd, std::int64_t seconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ::futimens(fd, times);
}

bool Rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

std::int64_t Offset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }
int StandardInput() { return STDIN_FILENO; }
int StandardOutput() { return STDOUT_FILENO; }
int StandardError() { return STDERR_FILENO; }

std::string ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::string ScratchFolderShown() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? std::string(tmp) + " (TMPDIR)" : ScratchFolder();
}

int OpenScratchFile(const std::string& folder) {
  std::string name = folder + "/pfsconv-scratch-XXXXXX";
  // mkostemp replaces the X's in the string itself, so `name` then holds the real path to unlink.
  // The open descriptor keeps the nameless file alive until it is closed.
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

std::string MakeScratchFolder(const std::string& prefix) {
  std::string name = ScratchFolder() + "/" + prefix + "XXXXXX";
  return ::mkdtemp(name.data()) == nullptr ? std::string() : name;
}

int CreateNewFile(const std::string& path) {
  // O_EXCL makes an existing name, even a dangling link, fail with EEXIST instead of being opened.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int CreateOutput(const std::filesystem::path& folder, const std::string& tempName,
                 const FileFacts* like, std::string& temp) {
  // The unnamed file is linked through /proc, which a chroot may lack.
  static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
  // O_TMPFILE without O_EXCL, since O_EXCL would forbid linking the file to a name later.
  int fd = linkable ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
  // Falls back to a named file only where unnamed ones are not to be had; other errors, such as a
  // folder that may not be written, go to the caller with `temp` untouched.
  if (fd < 0 && (!linkable || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    temp = (folder / (tempName + "-XXXXXX")).string();
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0) {
      // umask can be read only by setting it, so it is put back at once. mkostemp creates files as
      // 0600; this gives the mode a plain open would have: with mask 022, 0644.
      mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
    } else {
      temp.clear();
    }
  }
  // With `like`, the owner is set before the mode, because a change of owner can clear the set-ID
  // bits.
  if (fd < 0 || like == nullptr) return fd;
  // The file keeps its owner, where we may give it, and its mode.
  if (::fchown(fd, like->owner, like->group) != 0) {
    // Not ours to give: the new file is the writer's, as when cp makes one.
  }
  ::fchmod(fd, like->mode);
  return fd;
}

bool NameUnnamed(int fd, const std::string& path, const std::string& tempName, bool replacing) {
  // The entry in /proc is a symbolic link to the open file, so linkat needs AT_SYMLINK_FOLLOW to
  // link the file itself.
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (!replacing &&
      ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  // A file that took the name in the meantime is replaced like one known beforehand.
  if (!replacing && errno != EEXIST) return false;
  // linkat cannot replace a file but rename can, in one step. The temporary name lies in the same
  // folder, as rename does not cross file systems.
  std::string temp = (std::filesystem::path(path).parent_path() / tempName).string();
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return false;
  }
  return true;
}

bool RenameOver(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool LinkTarget(const std::string& path, std::string& target) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  std::string link(PATH_MAX, '\0');
  ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
  if (n < 0) return false;
  // readlink adds no terminating NUL and returns the length, so the buffer is cut to that. A
  // relative target is handed back as stored, not resolved.
  link.resize(static_cast<std::size_t>(n));
  target = link;
  return true;
}

bool IsDeviceName(const std::string& path) {
  return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

int TerminalColumns(int fd) {
  winsize ws{};
  return ::ioctl(fd, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
}

long ProcessId() { return ::getpid(); }

bool ProcessEnded(long pid) {
  // Signal 0 only checks that the process exists; EPERM means it is alive but another user's, so
  // ESRCH alone counts as ended. Zero and negative ids would address process groups, and larger
  // ones would not fit pid_t.
  return pid > 0 && pid <= INT_MAX && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string MachineIdentity() {
  std::string boot;
  if (std::FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
    char line[64] = {};
    if (std::fgets(line, sizeof line, f) != nullptr) boot = line;
    std::fclose(f);
  }
  char ns[64] = {};
  const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
  // Both parts are required, since a process id means something only within one boot and one pid
  // namespace.
  if (boot.empty() || n <= 0) return std::string();
  return boot + "/" + std::string(ns, static_cast<std::size_t>(n));
}

}  // namespace pfsconv::platform
