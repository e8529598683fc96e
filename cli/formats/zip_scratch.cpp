// Deflated bytes in memory up to a limit, then in one scratch file written
// at offsets of its own keeping, so that members appending from several
// threads and reads between their writes never disturb each other.
#include "formats/zip_scratch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/host_file.h"
#include "platform/files.h"

namespace pfsconv {
namespace {

// Bytes read back from the file at a time.
constexpr std::size_t kReadBlock = 256 * 1024;

}  // namespace

ZipScratch::ZipScratch(bool threads, std::uint64_t inMemory)
    : threads_(threads), inMemory_(inMemory) {}

ZipScratch::~ZipScratch() {
  if (fd_ >= 0) platform::Close(fd_);
}

ZipPiece ZipScratch::Keep(std::string& bytes) {
  ZipPiece piece;
  piece.size = bytes.size();
  if (bytes.empty()) return piece;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_ + bytes.size() > inMemory_ && fd_ < 0 && !failed_) {
      fd_ = OpenScratchFile();
      failed_ = fd_ < 0;
    }
    if (fd_ >= 0 && !failed_ && kept_ + bytes.size() > inMemory_) {
      std::size_t done = 0;
      while (done < bytes.size()) {
        const long put =
            platform::WriteAt(fd_, bytes.data() + done, bytes.size() - done, end_ + done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
      }
      if (done == bytes.size()) {
        piece.at = end_;
        piece.inFile = true;
        end_ += done;
        bytes.clear();
        return piece;
      }
      failed_ = true;  // a full disk: what comes stays in memory
    }
    kept_ += bytes.size();
  }
  piece.bytes.assign(bytes);  // just its size: deflate's output left room
  bytes.clear();
  return piece;
}

bool ZipScratch::Read(const ZipPiece& piece, const std::function<bool(std::string_view)>& take,
                      std::string& error) const {
  if (!piece.inFile) {
    take(piece.bytes);
    return true;
  }
  int fd;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fd = fd_;
  }
  std::string block(static_cast<std::size_t>(std::min<std::uint64_t>(piece.size, kReadBlock)),
                    '\0');
  for (std::uint64_t done = 0; done < piece.size;) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece.size - done, block.size()));
    const long got = platform::ReadAt(fd, block.data(), want, piece.at + done);
    if (got <= 0) {
      error = (got < 0 ? "cannot read the temporary file in " : "the temporary file in ") +
              ScratchFolder() +
              (got < 0 ? std::string(": ") + std::strerror(errno) : std::string(" was cut short"));
      return false;
    }
    done += static_cast<std::uint64_t>(got);
    if (!take(std::string_view(block.data(), static_cast<std::size_t>(got)))) return true;
  }
  return true;
}

std::uint64_t ZipScratch::inFile() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return end_;
}

}  // namespace pfsconv
