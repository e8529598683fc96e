// Output files: unnamed until complete, or written straight where they are
// no file.
#include "base/output_file.h"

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

#include "platform/files.h"

namespace fs = std::filesystem;

namespace pfsconv {
namespace {

constexpr std::string_view kTemporaryPrefix = ".pfsconv-";
constexpr std::int64_t kOldTemporaryAge = 24 * 60 * 60;  // seconds

std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

// The end of the chain of links at `path`; `path` itself when it is none.
bool FollowLinks(std::string& path, std::string& error) {
  for (int hops = 0; hops < 40; ++hops) {
    platform::FileFacts facts;
    if (!platform::Facts(path, facts, false) || !facts.link) return true;
    std::string link;
    errno = 0;
    if (!platform::LinkTarget(path, link)) {
      error = Reason(errno);
      return false;
    }
    fs::path next = platform::PathOf(link);
    path =
        next.is_absolute() ? link : platform::NameOf(platform::PathOf(path).parent_path() / next);
    if (!platform::Facts(path, facts, false) && errno == ENOENT) {
      error = "a link to " + path + ", which does not exist";
      return false;
    }
  }
  error = Reason(ELOOP);
  return false;
}

// Closes `fd`; a write error that shows only now turns `ok` false.
bool CloseChecked(int fd, bool ok, std::string& error) {
  if (platform::Close(fd) != 0 && ok) {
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
    if (!cleaned.insert(platform::NameOf(dir)).second) return;
  }
  std::error_code ec;
  const std::time_t now = std::time(nullptr);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = platform::NameOf(it->path());
    platform::FileFacts facts;
    if (!platform::Facts(name, facts, false) || !facts.regular) continue;
    if (IsStaleTemporary(platform::NameOf(it->path().filename()), now - facts.modified)) {
      platform::RemoveFile(name);
    }
  }
}

// Puts the complete unnamed file `fd` at `path`: named there when the name is
// new, else named with a temporary name and renamed over the old file.
bool Place(int fd, const std::string& path, bool replacing, std::string& error) {
  if (platform::NameUnnamed(fd, path, TemporaryName(), replacing)) return true;
  error = Reason(errno);
  return false;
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
    long n = platform::WriteSome(fd, at, static_cast<std::size_t>(pptr() - at));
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
  platform::FileFacts st;
  bool exists = platform::Facts(target, st);
  if (exists && st.directory) {
    error = Reason(EISDIR);
    return false;
  }
  // A device or a pipe: its reader wants the bytes, not a file in its place;
  // so does a descriptor named in /dev or /proc, such as /dev/stdout.
  if (exists && (!st.regular || platform::IsDeviceName(target))) {
    int fd = platform::OpenToWrite(target, false);
    if (fd < 0) {
      error = Reason(errno);
      return false;
    }
    return CloseChecked(fd, WriteDescriptor(fd, write, error), error);
  }
  std::string path = target;
  if (!FollowLinks(path, error)) return false;
  exists = platform::Facts(path, st);
  fs::path dir = platform::PathOf(path).parent_path();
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
    int fd = platform::CreateOutput(dir, TemporaryName(), exists ? &st : nullptr, temp);
    if (fd < 0) {
      failure = errno;
      return -1;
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
    if (placed && !ok) platform::RemoveFile(path);
  } else {
    ok = CloseChecked(fd, ok, error);
    if (ok && !platform::RenameOver(temp, path)) {
      ok = false;
      error = Reason(errno);
    }
    if (!ok) platform::RemoveFile(temp);
  }
  return ok;
}

bool WriteStandardOutput(const OutputWrite& write, std::string& error) {
  return WriteDescriptor(platform::StandardOutput(), write, error);
}

bool CloseStandardOutput(std::string& error) {
  if (platform::Close(platform::StandardOutput()) == 0 || errno == EBADF) return true;
  error = Reason(errno);
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  platform::FileFacts sa, sb;
  return platform::Facts(a, sa) && platform::Facts(b, sb) && sa.device == sb.device &&
         sa.inode == sb.inode;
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
    const std::string machine = platform::MachineIdentity();
    if (machine.empty()) return std::string(16, '0');
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : machine) {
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
  return std::string(kTemporaryPrefix) + MachineToken() + "-" +
         std::to_string(platform::ProcessId()) + "-" + std::to_string(serial.fetch_add(1));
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
  if (here && numbered) return platform::ProcessEnded(pid);
  return ageSeconds >= kOldTemporaryAge;
}

}  // namespace pfsconv
