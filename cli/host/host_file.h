// The host's file: a descriptor that the filter reads through HostFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pfsfilter.h"

namespace pfsconv {

// Read in large blocks at an offset, the filter's small reads, seeks and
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

// The scratch folder: TMPDIR, else /tmp; for messages, said to be TMPDIR
// when it is.
std::string ScratchFolder();
std::string ScratchFolderShown();

// An unlinked file for the converter's own use, in the scratch folder, open
// for reading and writing; -1 with errno set on failure.
int OpenScratchFile();

// Standard input, read whole before the filter reads it, since the filter
// seeks and a pipe cannot: in memory when it ends within kInMemory bytes,
// as the documents of these word processors do, else copied on into an
// unlinked scratch file. With a `limit`, no more than a byte past it is read.
struct StandardInput {
  static constexpr std::size_t kInMemory = 1 << 20;
  std::vector<std::uint8_t> bytes;  // all of it, when there is no copy
  int fd = -1;                      // the copy, at its start; the caller closes it
  int error = 0;                    // errno of the failed read or copy
  bool scratchFailed = false;       // the error is the copy's, in the scratch folder
};
StandardInput ReadStandardInput(std::uint64_t limit);

// Reads what the identification bytes need, however short the file is;
// false with errno in `error` when a read fails.
bool ReadPrefix(int fd, std::uint8_t* dest, std::size_t want, std::size_t& got, int& error);

}  // namespace pfsconv
