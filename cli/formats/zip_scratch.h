// Where the deflated bytes of one archive's members wait until the archive
// is written, since its headers want each member's size and CRC first. The
// first of them stay in memory; past that they go to a scratch file that
// every member of the archive appends to, so that a document of any size
// costs the same memory. Bytes that the file cannot take (no scratch
// folder, a full disk) stay in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace pfsconv {

// Bytes kept: in memory, or `size` bytes of the scratch file from `at`.
struct ZipPiece {
  std::string bytes;
  std::uint64_t at = 0;
  std::uint64_t size = 0;
  bool inFile = false;
};

class ZipScratch {
 public:
  // Bytes kept in memory before the file is made.
  static constexpr std::uint64_t kInMemory = 1 << 20;

  // threads: whether a member's deflating may move to a thread of its own
  // (see ZipMember); the library starts no thread unless its caller allows
  // one. inMemory: what stays in memory before the file is used.
  explicit ZipScratch(bool threads = false, std::uint64_t inMemory = kInMemory);
  ZipScratch(const ZipScratch&) = delete;
  ZipScratch& operator=(const ZipScratch&) = delete;
  ~ZipScratch();

  bool threads() const { return threads_; }
  // Keeps the bytes, leaving `bytes` empty (its room stays for reuse).
  // Safe from any thread.
  ZipPiece Keep(std::string& bytes);
  // Hands the piece's bytes to `take` in parts, until it answers false;
  // false with a message when the file does not give them back.
  bool Read(const ZipPiece& piece, const std::function<bool(std::string_view)>& take,
            std::string& error) const;
  // Bytes in the file so far.
  std::uint64_t inFile() const;

 private:
  const bool threads_;
  const std::uint64_t inMemory_;
  mutable std::mutex mutex_;
  std::uint64_t kept_ = 0;  // bytes kept in memory
  int fd_ = -1;
  bool failed_ = false;    // the file could not be made, or stopped taking bytes
  std::uint64_t end_ = 0;  // where the next bytes go in the file
};

}  // namespace pfsconv
