// The host's file: a descriptor that the filter reads through HostFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pfsfilter.h"

namespace pfsconv {

// Read in large blocks with pread, the filter's small reads, seeks and
// tells served from the block in hand; closes the descriptor when it goes.
struct FdFile {
  FdFile() = default;
  FdFile(const FdFile&) = delete;
  FdFile& operator=(const FdFile&) = delete;
  ~FdFile();

  // Points host's routines and word at this file; call once it stays put.
  void Connect();
  // Back to the start, for another pass; the block in hand stays.
  void Rewind();

  HostFile host{};
  int fd = -1;
  int error = 0;           // errno of the first failed read
  bool exhausted = false;  // a read found no more bytes

  static constexpr std::size_t kBlock = 64 << 10;
  std::unique_ptr<char[]> block;  // the file's bytes from blockStart
  std::uint64_t blockStart = 0;
  std::size_t blockSize = 0;
  std::uint64_t at = 0;  // where the filter reads next
};

// A document already in memory, read in place; its reads end as a file's do.
struct MemoryFile {
  explicit MemoryFile(std::span<const std::uint8_t> bytes);
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  HostFile host{};
  std::span<const std::uint8_t> bytes;
  std::uint32_t at = 0;
  int error = 0;           // never set: memory does not fail
  bool exhausted = false;  // a read found no more bytes
};

// The folder of the converter's own temporary files: TMPDIR, else /tmp.
std::string ScratchFolder();

// An unlinked file for the converter's own use in ScratchFolder(), open for
// reading and writing; -1 with errno set on failure.
int OpenScratchFile();

// A copy of standard input in an unlinked temporary file, at its start: the
// filter seeks, which a pipe cannot. With a `limit`, the copy stops a byte
// past it, the rest left unread. -1 with errno set on failure.
int SpoolStandardInput(std::uint64_t limit = 0);

// Reads what the identification bytes need, however short the file is;
// false with errno in `error` when a read fails.
bool ReadPrefix(int fd, std::uint8_t* dest, std::size_t want, std::size_t& got, int& error);

}  // namespace pfsconv
