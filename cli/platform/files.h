// Files as the converter uses them, by UTF-8 name, over the C runtime's
// descriptors: the one room that knows the operating system's calls for
// them (posix/files.cpp, windows/files.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pfsconv::platform {

// A path from its UTF-8 name, and back: Windows names files in UTF-16.
std::filesystem::path PathOf(const std::string& utf8);
std::string NameOf(const std::filesystem::path& path);

// What the converter asks of a file; on failure errno is set.
struct FileFacts {
  bool regular = false;
  bool directory = false;
  bool link = false;  // with follow false only
  bool pipe = false;  // a pipe or a socket
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970
  // The file itself, whatever name reaches it.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // Its permission bits, owner and group, where the system has them.
  std::uint32_t mode = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};
bool Facts(const std::string& path, FileFacts& facts, bool follow = true);
bool FactsOf(int fd, FileFacts& facts);

// Descriptors: -1 with errno on failure. Reading never waits for a writer
// nor takes a terminal; writing truncates, or creates a file when asked.
int OpenToRead(const std::string& path);
int OpenToWrite(const std::string& path, bool create);
// Reads on `fd` opened by OpenToRead wait for their bytes from now on.
void MakeBlocking(int fd);
// read, write, pread and pwrite, retried when a signal cuts them short; a
// write to a pipe whose reader has gone answers EPIPE and raises no signal.
// ReadAt and WriteAt leave the offset that the others go on from alone only
// where the system does (a Windows file's moves with them).
long ReadSome(int fd, void* dest, std::size_t size);
long WriteSome(int fd, const void* data, std::size_t size);
long ReadAt(int fd, void* dest, std::size_t size, std::uint64_t offset);
long WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset);
int Close(int fd);
// Cuts the file at `size` and goes there; back to its start.
bool Truncate(int fd, std::uint64_t size);
// Sets the file's modification (and access) time, in seconds since 1970.
void SetModified(int fd, std::int64_t seconds);
bool Rewind(int fd);
// The current offset, or -1 (a pipe has none).
std::int64_t Offset(int fd);
bool RemoveFile(const std::string& path);
int StandardInput();
int StandardOutput();
int StandardError();

// A file for the converter's own use in `folder`, open for reading and
// writing, that goes away when closed or when the process ends.
int OpenScratchFile(const std::string& folder);
// The folder for such files: TMPDIR, TMP or TEMP, else the system's; and
// how a message names it.
std::string ScratchFolder();
std::string ScratchFolderShown();
// A new private folder in ScratchFolder() whose name starts with `prefix`;
// empty with errno on failure.
std::string MakeScratchFolder(const std::string& prefix);
// A new file in a private folder, open for writing; -1 with errno.
int CreateNewFile(const std::string& path);

// An output file under construction in `folder`: unnamed where the system
// can give it a name once complete (`temp` left empty), else under the
// name `temp` of our making. `like`, when given, lends its owner and mode.
int CreateOutput(const std::filesystem::path& folder, const std::string& tempName,
                 const FileFacts* like, std::string& temp);
// Gives the unnamed output `fd` the name `path`; `replacing` when a file
// has it already. False with errno.
bool NameUnnamed(int fd, const std::string& path, const std::string& tempName, bool replacing);
// Renames `from` over `to`, written through to the disk. False with errno.
bool RenameOver(const std::string& from, const std::string& to);
// The path a symbolic link at `path` points to; false where it is none.
bool LinkTarget(const std::string& path, std::string& target);
// Whether `path` names a device of the system (/dev/..., CON), to be
// written in place rather than replaced.
bool IsDeviceName(const std::string& path);

// Terminals.
bool IsTerminal(int fd);
int TerminalColumns(int fd);  // 0 when unknown

// This process's id; whether the process `pid` of this machine has ended.
long ProcessId();
bool ProcessEnded(long pid);
// Bytes that tell this machine (and boot, and process namespace) apart from
// others sharing a folder; empty where the system does not tell them.
std::string MachineIdentity();

}  // namespace pfsconv::platform
