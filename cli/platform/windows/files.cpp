// Files on Windows: wide-character names, handles behind the C runtime's
// descriptors, and names given to complete outputs by MoveFileExW.
#include <windows.h>
//
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/files.h"
#include "platform/windows/wide.h"

namespace pfsconv::platform {
namespace {

// Gives the program POSIX-like file calls on top of Win32. Paths come in as UTF-8 and are widened
// for each system call; an opened handle is wrapped in a C runtime descriptor, and HandleOf gets
// the handle back for the reads, writes and queries. An output is created under a temporary name
// by CreateOutput, filled through its descriptor and given its final name by RenameOver. Scratch
// files and folders draw their names from UniqueSuffix, whose counter is shared by all threads.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Where a read or write of a file's handle goes.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  // The cast keeps the low 32 bits: offset 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// A handle in a descriptor of the C runtime, which closes it with the descriptor.
int Descriptor(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) return Fail();
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  // The runtime owns the handle only once this succeeds, so on failure it must be closed here;
  // errno is set after that, so the close cannot disturb it.
  if (fd < 0) {
    ::CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

// FILETIME counts 100 ns from 1601.
std::int64_t UnixSeconds(const FILETIME& time) {
  const std::uint64_t ticks =
      (std::uint64_t{time.dwHighDateTime} << 32) | std::uint64_t{time.dwLowDateTime};
  // The subtraction moves the epoch from 1601 to 1970: 116444736000000000 ticks give 0. Fractions
  // of a second are dropped.
  return static_cast<std::int64_t>(ticks / 10000000u) - 11644473600LL;
}

bool FactsOfHandle(HANDLE handle, FileFacts& facts) {
  // Facts start cleared because pipes and consoles return early, leaving size, times and identity
  // at their defaults.
  facts = FileFacts{};
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_PIPE) {
    facts.pipe = true;
    return true;
  }
  if (type != FILE_TYPE_DISK) return true;  // a console, NUL: written in place
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return Fail() == 0;
  facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // A junction carries both attributes, so it counts as a directory and a link at once, but never
  // as regular.
  facts.regular = !facts.directory && !facts.link;
  facts.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  facts.modified = UnixSeconds(info.ftLastWriteTime);
  facts.device = info.dwVolumeSerialNumber;
  facts.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  facts.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  return true;
}

// Full sharing lets others read, write, rename or delete the file while it is open here.
HANDLE Open(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
  return ::CreateFileW(Wide(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       flags, nullptr);
}

// A name of our own making that no other process of this or another run takes.
std::string UniqueSuffix() {
  // The counter separates threads of one process, the process id separates running processes, and
  // the clock helps when an id is used again later.
  static std::atomic<unsigned> serial{0};
  return std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(serial.fetch_add(1)) + "-" +
         std::to_string(::GetTickCount64() & 0xFFFFFF);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) {
  // The char8_t string makes the path read the bytes as UTF-8 rather than in the ANSI code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string NameOf(const std::filesystem::path& path) {
  // The generic form uses forward slashes, so a\b comes back as a/b.
  const std::u8string name = path.generic_u8string();
  return std::string(name.begin(), name.end());
}

bool Facts(const std::string& path, FileFacts& facts, bool follow) {
  // Without the backup flag CreateFileW refuses folders. The reparse flag opens a link itself
  // instead of its target.
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle = Open(path, 0, OPEN_EXISTING, flags);
  if (handle == INVALID_HANDLE_VALUE) return Fail() == 0;
  const bool ok = FactsOfHandle(handle, facts);
  ::CloseHandle(handle);
  return ok;
}

bool FactsOf(int fd, FileFacts& facts) {
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE) == 0;
  return FactsOfHandle(handle, facts);
}

// Folders open too, so that the caller can say that one is a folder.
int OpenToRead(const std::string& path) {
  return Descriptor(Open(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS), _O_RDONLY);
}

int OpenToWrite(const std::string& path, bool create) {
  // Both dispositions discard existing content, but TRUNCATE_EXISTING fails where there is no
  // file.
  return Descriptor(Open(path, GENERIC_WRITE, create ? CREATE_ALWAYS : TRUNCATE_EXISTING, 0), 0);
}

void MakeBlocking(int) {}

long ReadSome(int fd, void* dest, std::size_t size) {
  DWORD got = 0;
  // The cap of 1 GiB keeps the count within long, which has 32 bits on Windows; callers must
  // expect fewer bytes than they asked for.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::ReadFile(HandleOf(fd), dest, want, &got, nullptr)) return static_cast<long>(got);
  // Saved at once, since the calls in FactsOfHandle may replace the thread's last error.
  const DWORD error = ::GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer is done
  FileFacts facts;
  if (FactsOfHandle(HandleOf(fd), facts) && facts.directory) {
    errno = EISDIR;  // a folder opened to say so, as POSIX's read does
    return -1;
  }
  return FailWith(error);
}

long WriteSome(int fd, const void* data, std::size_t size) {
  DWORD put = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::WriteFile(HandleOf(fd), data, want, &put, nullptr)) return static_cast<long>(put);
  return Fail();
}

long ReadAt(int fd, void* dest, std::size_t size, std::uint64_t offset) {
  // The read starts at the given offset, yet on these synchronous handles it also moves the file
  // position, unlike pread. A later ReadSome would go on from there.
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::ReadFile(HandleOf(fd), dest, want, &got, &at)) return static_cast<long>(got);
  const DWORD error = ::GetLastError();
  if (error == ERROR_HANDLE_EOF) return 0;
  return FailWith(error);
}

long WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  OVERLAPPED at = At(offset);
  DWORD put = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::WriteFile(HandleOf(fd), data, want, &put, &at)) return static_cast<long>(put);
  return Fail();
}

int Close(int fd) { return ::_close(fd); }

bool Truncate(int fd, std::uint64_t size) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts or extends at the current position, so the position has to move first and
  // stays at the new end.
  return ::SetFilePointerEx(HandleOf(fd), to, nullptr, FILE_BEGIN) && ::SetEndOfFile(HandleOf(fd));
}

void SetModified(int fd, std::int64_t seconds) {
  // The reverse of UnixSeconds. Adding before the cast keeps times between 1601 and 1970 positive,
  // though their seconds are negative.
  const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000u;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  ::SetFileTime(HandleOf(fd), nullptr, &time, &time);
}

bool Rewind(int fd) {
  LARGE_INTEGER to{};
  return ::SetFilePointerEx(HandleOf(fd), to, nullptr, FILE_BEGIN) != 0;
}

std::int64_t Offset(int fd) {
  // Pipes and consoles have no position to report; for a disk file, a move by zero from the
  // current place reads it.
  if (::GetFileType(HandleOf(fd)) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER none{}, at{};
  if (!::SetFilePointerEx(HandleOf(fd), none, &at, FILE_CURRENT)) return -1;
  return at.QuadPart;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileW(Wide(path).c_str()) != 0; }
int StandardInput() { return 0; }
int StandardOutput() { return 1; }
int StandardError() { return 2; }

int OpenScratchFile(const std::string& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = Joined(folder, "pfsconv-scratch-" + UniqueSuffix());
    HANDLE handle =
        ::CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // From here the descriptor controls the file's life: closing it deletes the file.
    if (handle != INVALID_HANDLE_VALUE) return Descriptor(handle, 0);
    // Only a name already taken is worth another try; other errors would just repeat.
    if (::GetLastError() != ERROR_FILE_EXISTS) return Fail();
  }
  return FailWith(ERROR_FILE_EXISTS);
}

namespace {

std::string Environment(const wchar_t* name) {
  const wchar_t* value = ::_wgetenv(name);
  return value != nullptr ? Utf8(value) : std::string();
}

}  // namespace

std::string ScratchFolder() {
  if (std::string tmp = Environment(L"TMPDIR"); !tmp.empty()) return tmp;
  wchar_t folder[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  // A result above MAX_PATH is the size needed, not a length written, so the buffer holds no
  // usable path.
  if (n == 0 || n > MAX_PATH) return ".";
  std::string name = Utf8(std::wstring(folder, n));
  while (name.size() > 3 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  return name;
}

std::string ScratchFolderShown() {
  const std::string tmp = Environment(L"TMPDIR");
  return !tmp.empty() ? tmp + " (TMPDIR)" : ScratchFolder();
}

std::string MakeScratchFolder(const std::string& prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = Joined(ScratchFolder(), prefix + UniqueSuffix());
    // Creation fails if the name exists, so a folder returned here is new; an empty string means
    // failure.
    if (::CreateDirectoryW(Wide(name).c_str(), nullptr)) return name;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
      Fail();
      return std::string();
    }
  }
  FailWith(ERROR_ALREADY_EXISTS);
  return std::string();
}

int CreateNewFile(const std::string& path) {
  return Descriptor(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, 0, nullptr),
                    0);
}

// Windows has no unnamed files: the output is written under a name of ours,
// which a run killed before the rename leaves for a later run to remove.
int CreateOutput(const std::filesystem::path& folder, const std::string& tempName, const FileFacts*,
                 std::string& temp) {
  temp = NameOf(folder / PathOf(tempName));
  // CREATE_NEW never overwrites a file, and sharing deletion allows a rename while the descriptor
  // is still open.
  HANDLE handle =
      ::CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    temp.clear();
    return Fail();
  }
  return Descriptor(handle, 0);
}

bool NameUnnamed(int, const std::string&, const std::string&, bool) {
  return FailWith(ERROR_NOT_SUPPORTED) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) {
  // Replaces an existing target and returns only once the move is on disk. Copying is not allowed,
  // so both names must be on one volume.
  if (::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  return Fail() == 0;
}

bool LinkTarget(const std::string& path, std::string& target) {
  std::error_code ec;
  const std::filesystem::path at = PathOf(path);
  // A path that is no link gives false without setting errno here.
  if (!std::filesystem::is_symlink(at, ec)) return false;
  const std::filesystem::path to = std::filesystem::read_symlink(at, ec);
  if (ec) {
    errno = ec.value();
    return false;
  }
  target = NameOf(to);
  return true;
}

bool IsDeviceName(const std::string& path) {
  return path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0;
}

bool IsTerminal(int fd) {
  DWORD mode = 0;
  // Only console handles have a mode, so a redirected stream gives false.
  return ::GetConsoleMode(HandleOf(fd), &mode) != 0;
}

int TerminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(HandleOf(fd), &info)) return 0;
  // Both edges are inclusive: columns 0 to 119 make 120.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

bool ProcessEnded(long pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // An invalid parameter means no process has this id. Other errors, such as denied access, count
  // as still running.
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  // An ended process can still be opened while someone holds a handle to it, so its signaled state
  // decides; timeout 0 only looks.
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// Nothing tells this machine apart from others that share a folder with it:
// a process id in a name of ours is never asked about, only its age.
std::string MachineIdentity() { return std::string(); }

}  // namespace pfsconv::platform
