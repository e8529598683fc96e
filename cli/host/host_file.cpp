// The host's file routines over a descriptor, or over bytes in memory.
#include "host/host_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace pfsconv {
namespace {

// Serves the filter's reads, seeks and tells from a descriptor or from bytes in memory, and turns
// standard input into one or the other. The address of the FdFile or MemoryFile travels in
// hostWord0 and each routine casts it back, so that object must not move while the filter uses its
// HostFile. A seek only sets the position; the next read finds out whether anything is there.
// ReadStandardInput leaves the data either in bytes or in fd, never both, and reports a failure
// through error.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    long put = platform::WriteSome(fd, data, size);
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

FdFile* Owner(HostFile* self) { return reinterpret_cast<FdFile*>(self->hostWord0); }

std::int32_t FdRead(HostFile* self, void* dest, std::uint32_t count, std::uint32_t* bytesRead) {
  FdFile* file = Owner(self);
  auto* out = static_cast<char*>(dest);
  std::uint32_t done = 0;
  while (done < count) {
    // The block covers blockStart up to, not including, blockStart + blockSize. With 65536 bytes
    // held from 0, position 65535 is served from memory and 65536 loads a new block starting
    // there. A seek backwards out of the block reloads too, as does the first read, when blockSize
    // is 0.
    if (file->at < file->blockStart || file->at >= file->blockStart + file->blockSize) {
      if (!file->block) file->block = std::make_unique<char[]>(FdFile::kBlock);
      long got = platform::ReadAt(file->fd, file->block.get(), FdFile::kBlock, file->at);
      if (got < 0) {
        if (file->error == 0) file->error = errno;
        *bytesRead = done;
        // Bytes already copied count as a success; the position stays at the failing offset, so
        // the next read tries it again.
        return done > 0 ? 0 : 1;
      }
      file->blockStart = file->at;
      file->blockSize = static_cast<std::size_t>(got);
      if (got == 0) break;
    }
    const std::size_t offset = static_cast<std::size_t>(file->at - file->blockStart);
    const std::uint32_t n =
        static_cast<std::uint32_t>(std::min<std::size_t>(count - done, file->blockSize - offset));
    std::memcpy(out + done, file->block.get() + offset, n);
    done += n;
    file->at += n;
  }
  // A short read leaves the flag down; the following one, which gets nothing, raises it.
  if (done == 0) file->exhausted = true;
  *bytesRead = done;
  return 0;
}

// Past the end is allowed: a read there finds nothing.
std::int32_t FdSeek(HostFile* self, std::int32_t /*origin*/, std::uint32_t offset) {
  Owner(self)->at = offset;
  return 0;
}

std::int32_t FdTell(HostFile* self, std::uint32_t* offset) {
  *offset = static_cast<std::uint32_t>(Owner(self)->at);
  return 0;
}

MemoryFile* Memory(HostFile* self) { return reinterpret_cast<MemoryFile*>(self->hostWord0); }

std::int32_t MemoryRead(HostFile* self, void* dest, std::uint32_t count, std::uint32_t* bytesRead) {
  MemoryFile* file = Memory(self);
  // After a seek past the end the subtraction would wrap, so position 12 in 10 bytes must give 0
  // left.
  std::size_t left = file->at < file->bytes.size() ? file->bytes.size() - file->at : 0;
  std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(count, left));
  if (n > 0) std::memcpy(dest, file->bytes.data() + file->at, n);
  file->at += n;
  if (n == 0) file->exhausted = true;
  *bytesRead = n;
  return 0;
}

// Past the end is allowed, as for a file: a read there finds nothing.
std::int32_t MemorySeek(HostFile* self, std::int32_t /*origin*/, std::uint32_t offset) {
  Memory(self)->at = offset;
  return 0;
}

std::int32_t MemoryTell(HostFile* self, std::uint32_t* offset) {
  *offset = Memory(self)->at;
  return 0;
}

}  // namespace

MemoryFile::MemoryFile(std::span<const std::uint8_t> data) : bytes(data) {
  host.hostWord0 = reinterpret_cast<std::uintptr_t>(this);
  host.read = MemoryRead;
  host.seek = MemorySeek;
  host.tell = MemoryTell;
}

FdFile::~FdFile() {
  if (fd >= 0) platform::Close(fd);
}

// An error from an earlier pass stays recorded.
void FdFile::Rewind() {
  at = 0;
  exhausted = false;
}

void FdFile::Connect() {
  host.hostWord0 = reinterpret_cast<std::uintptr_t>(this);
  host.read = FdRead;
  host.seek = FdSeek;
  host.tell = FdTell;
}

std::string ScratchFolder() { return platform::ScratchFolder(); }

std::string ScratchFolderShown() { return platform::ScratchFolderShown(); }

int OpenScratchFile() { return platform::OpenScratchFile(ScratchFolder()); }

StandardInput ReadStandardInput(std::uint64_t limit) {
  StandardInput in;
  // Takes errno before closing, since the close may change it. EIO stands in when a call failed
  // without setting errno, such as a write that put nothing, which is why errno is cleared before
  // the scratch steps.
  auto fail = [&in](bool scratch) {
    in.error = errno != 0 ? errno : EIO;
    in.scratchFailed = scratch;
    if (in.fd >= 0) platform::Close(in.fd);
    in.fd = -1;
    in.bytes = {};
    return in;
  };
  // The extra byte tells an input that is too long from one that just fits: a limit of 100 reads
  // up to 101 bytes.
  const std::uint64_t wanted = limit != 0 ? limit + 1 : UINT64_MAX;
  std::uint64_t total = 0;
  char block[65536];
  while (total < wanted) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, wanted - total));
    long got = platform::ReadSome(platform::StandardInput(), block, want);
    if (got < 0) return fail(false);
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    // Exactly 1048576 bytes still stay in memory. Once the scratch file is open every later block
    // goes there, or the bytes would lose their order.
    if (in.fd < 0 && in.bytes.size() + static_cast<std::size_t>(got) <= StandardInput::kInMemory) {
      in.bytes.insert(in.bytes.end(), block, block + got);
      continue;
    }
    // Longer than memory holds for it: all of it goes into a scratch file.
    if (in.fd < 0) {
      errno = 0;
      in.fd = OpenScratchFile();
      if (in.fd < 0 ||
          !WriteAll(in.fd, reinterpret_cast<const char*>(in.bytes.data()), in.bytes.size())) {
        return fail(true);
      }
      in.bytes = {};
    }
    errno = 0;
    if (!WriteAll(in.fd, block, static_cast<std::size_t>(got))) return fail(true);
  }
  if (in.fd >= 0 && !platform::Rewind(in.fd)) return fail(true);
  return in;
}

// Loops because one read may give less than asked. Reaching the end early is still a success, with
// got below want.
bool ReadPrefix(int fd, std::uint8_t* dest, std::size_t want, std::size_t& got, int& error) {
  got = 0;
  while (got < want) {
    long n = platform::ReadAt(fd, dest + got, want - got, got);
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace pfsconv
