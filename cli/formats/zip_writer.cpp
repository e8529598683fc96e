// Zip archives written with zlib's raw deflate: local headers carry the
// sizes and CRC (no data descriptors), which every reader understands; so
// a member's deflated bytes wait in the scratch until it is complete.
#include "formats/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "formats/write_all.h"

namespace pfsconv {
namespace {

// Deflate runs beside the XML's writer, so a level costs time only where it
// is slower than that writer. On the 16 MiB benchmark document's content.xml
// (52 MB, against 0.8 s of writing): level 1 0.33 s for 16.5 % of the size,
// 3 0.54 s for 15.2 %, 4 0.65 s for 14.9 %, 6 1.06 s for 13.5 %. Whole
// conversions of the 50 MiB one, medians of paired runs on a busy machine:
// 6 19.2 s, 4 18.6 s, 3 17.7 s, for a package of 21.8, 24.0 and 24.5 MB.
// 3 is the strongest level that stays out of the way.
constexpr int kDeflateLevel = 3;
// Bytes handed to deflate at a time; the writers append in small pieces.
constexpr std::size_t kChunk = 64 * 1024;
// Members up to this size are trimmed when complete.
constexpr std::size_t kTrimBelow = 1024 * 1024;
// Deflated bytes handed to the scratch at a time.
constexpr std::size_t kSpill = 256 * 1024;

constexpr std::uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;  // 2000-01-01
constexpr std::uint16_t kDosTime = 0;                         // 00:00:00
constexpr std::uint16_t kMadeBy = (3 << 8) | 63;              // Unix, zip 6.3
constexpr std::uint32_t kUnixMode = 0100644u << 16;           // a regular file, rw-r--r--
// The general-purpose flags' deflate option bits, as zip(1) sets them.
constexpr std::uint16_t kDeflateFlags = kDeflateLevel >= 8 ? 2 : kDeflateLevel <= 1 ? 6 : 0;

void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

void Put64(std::string& out, std::uint64_t v) {
  Put32(out, static_cast<std::uint32_t>(v));
  Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// The extra field of zip64's sizes and offsets.
constexpr std::uint16_t kZip64Tag = 0x0001;

void SumCrc(std::uint32_t& crc, std::string_view bytes) {
  for (std::string_view rest = bytes; !rest.empty();) {
    auto n = static_cast<uInt>(std::min<std::size_t>(rest.size(), 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(rest.data()), n);
    rest.remove_prefix(n);
  }
}

// Keeps a member's bytes: in its archive's scratch, or else in memory, where
// a small member gives back the room deflate was given (often as much as
// its input; a book may hold thousands) and a large one keeps it, since
// trimming would copy it whole while both copies are held.
ZipPiece Keep(ZipScratch* scratch, std::string& bytes) {
  if (scratch != nullptr) return scratch->Keep(bytes);
  ZipPiece piece;
  piece.size = bytes.size();
  piece.bytes = std::move(bytes);
  bytes = std::string();
  if (piece.bytes.size() < kTrimBelow) piece.bytes.shrink_to_fit();
  return piece;
}

bool ReadPieces(const ZipScratch* scratch, const std::vector<ZipPiece>& pieces,
                const std::function<bool(std::string_view)>& take, std::string& error) {
  bool more = true;
  const auto taken = [&](std::string_view bytes) { return more = take(bytes); };
  for (const ZipPiece& piece : pieces) {
    if (!piece.inFile) {
      taken(piece.bytes);
    } else if (!scratch->Read(piece, taken, error)) {
      return false;
    }
    if (!more) break;
  }
  return true;
}

std::uint64_t SizeOf(const std::vector<ZipPiece>& pieces) {
  std::uint64_t size = 0;
  for (const ZipPiece& piece : pieces) size += piece.size;
  return size;
}

}  // namespace

// Deflates a member's bytes, given in chunks, and sums their CRC; its output
// goes to the scratch as it comes. Once a second chunk comes, the work moves
// to a thread of its own where threads are allowed, so that the writer goes
// on making the next bytes meanwhile; a few chunks wait at most.
class ZipMember::Compressor {
 public:
  explicit Compressor(ZipScratch* scratch)
      : scratch_(scratch), started_(scratch == nullptr || !scratch->threads()) {
    if (deflateInit2(&z_, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() {
    if (worker_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();  // abandoned: nobody will read the result
        closing_ = true;
      }
      ready_.notify_one();
      worker_.join();
    }
    deflateEnd(&z_);
  }

  void Give(std::string chunk) {
    if (!worker_.joinable() && !started_) {
      started_ = true;
      try {
        worker_ = std::thread([this] { Work(); });
      } catch (const std::system_error&) {
        // No thread to be had: the chunks are deflated here.
      }
    }
    if (!worker_.joinable()) {
      Take(chunk, Z_NO_FLUSH);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return queue_.size() < kQueued; });
    queue_.push_back(std::move(chunk));
    lock.unlock();
    ready_.notify_one();
  }

  // The last bytes: waits for the rest, ends the stream and gives its bytes
  // and their CRC; false when zlib refused.
  bool Finish(std::string_view last, std::vector<ZipPiece>& data, std::uint32_t& crc,
              int flush = Z_FINISH) {
    if (worker_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
      }
      ready_.notify_one();
      worker_.join();
    }
    const int ended = flush == Z_FINISH ? Z_STREAM_END : Z_OK;
    if (!failed_ && Take(last, flush) != ended) failed_ = true;
    if (!out_.empty()) pieces_.push_back(Keep(scratch_, out_));
    data = std::move(pieces_);
    crc = crc_;
    return !failed_;
  }

 private:
  static constexpr std::size_t kQueued = 8;

  void Work() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      std::string chunk = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      room_.notify_one();
      if (failed_) continue;
      try {
        Take(chunk, Z_NO_FLUSH);
      } catch (const std::bad_alloc&) {
        failed_ = true;
      }
    }
  }

  // Gives deflate the bytes; its output joins out_, which goes to the
  // scratch once it has grown.
  int Take(std::string_view bytes, int flush) {
    SumCrc(crc_, bytes);
    int status = Z_OK;
    do {
      const auto n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
      z_.avail_in = n;
      const int step = n == bytes.size() ? flush : Z_NO_FLUSH;
      do {
        const std::size_t before = out_.size();
        const std::size_t room = std::max<std::size_t>(deflateBound(&z_, z_.avail_in), 4096);
        out_.resize(before + room);
        z_.next_out = reinterpret_cast<Bytef*>(out_.data() + before);
        z_.avail_out = static_cast<uInt>(room);
        status = deflate(&z_, step);
        out_.resize(before + room - z_.avail_out);
      } while (status == Z_OK && (z_.avail_in > 0 || (step == Z_FINISH && status != Z_STREAM_END) ||
                                  (step == Z_SYNC_FLUSH && z_.avail_out == 0)));
      bytes.remove_prefix(n - z_.avail_in);
    } while (status == Z_OK && !bytes.empty());
    // A flush that found its output already out has nothing more to do.
    if (status == Z_BUF_ERROR && flush == Z_SYNC_FLUSH && bytes.empty()) status = Z_OK;
    if (status != Z_OK && status != Z_STREAM_END) failed_ = true;
    if (scratch_ != nullptr && out_.size() >= kSpill) pieces_.push_back(scratch_->Keep(out_));
    return status;
  }

  ZipScratch* scratch_;
  z_stream z_{};
  std::string out_;               // deflated, not yet kept
  std::vector<ZipPiece> pieces_;  // deflated and kept
  std::uint32_t crc_ = crc32(0, nullptr, 0);
  bool failed_ = false;   // written by the worker, read after it has ended
  bool started_ = false;  // a thread was asked for, or none is allowed
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::string> queue_;
  bool closing_ = false;
};

ZipMember::ZipMember(std::string name, bool stored)
    : name_(std::move(name)), stored_(stored), crc_(crc32(0, nullptr, 0)) {}

ZipMember::ZipMember(std::string name, ZipScratch& scratch) : ZipMember(std::move(name)) {
  scratch_ = &scratch;
}

ZipMember::ZipMember(std::string name, std::string_view data, bool stored)
    : ZipMember(std::move(name), stored) {
  Append(data);
  Close();
}

ZipMember::ZipMember(ZipMember&&) noexcept = default;
ZipMember& ZipMember::operator=(ZipMember&&) noexcept = default;
ZipMember::~ZipMember() = default;

void ZipMember::Append(std::string_view bytes) {
  if (bytes.empty() || closed_) return;
  size_ += bytes.size();
  if (stored_) SumCrc(crc_, bytes);
  pending_ += bytes;
  if (pending_.size() < kChunk) return;
  if (stored_) {
    data_.push_back(Keep(scratch_, pending_));
    return;
  }
  if (compressor_ == nullptr) compressor_ = std::make_unique<Compressor>(scratch_);
  std::string chunk;
  chunk.reserve(kChunk * 2);
  chunk.swap(pending_);
  compressor_->Give(std::move(chunk));
}

void ZipMember::Prepend(std::string_view bytes) {
  Prepend([bytes](const Pieces& take) { take(bytes); });
}

void ZipMember::Prepend(const std::function<void(const Pieces&)>& make) {
  if (stored_) return;
  Compressor head(scratch_);
  std::string pending;
  std::uint64_t size = 0;
  make([&](std::string_view piece) {
    size += piece.size();
    pending += piece;
    if (pending.size() < kChunk) return;
    std::string chunk;
    chunk.swap(pending);
    head.Give(std::move(chunk));
  });
  if (size == 0) return;
  std::uint32_t crc = 0;
  failed_ = !head.Finish(pending, head_, crc, Z_SYNC_FLUSH) || failed_;
  headCrc_ = crc;
  headSize_ = size;
}

void ZipMember::Close() {
  if (closed_) return;
  closed_ = true;
  if (stored_) {
    if (!pending_.empty()) data_.push_back(Keep(scratch_, pending_));
    std::string().swap(pending_);
    return;
  }
  if (compressor_ == nullptr) compressor_ = std::make_unique<Compressor>(scratch_);
  std::vector<ZipPiece> data;
  failed_ = !compressor_->Finish(pending_, data, crc_) || failed_;
  data_.insert(data_.end(), std::make_move_iterator(data.begin()),
               std::make_move_iterator(data.end()));
  compressor_.reset();
  std::string().swap(pending_);
}

bool ZipMember::ReadPacked(const std::function<bool(std::string_view)>& take,
                           std::string& error) const {
  return ReadPieces(scratch_, head_, take, error) && ReadPieces(scratch_, data_, take, error);
}

std::uint64_t ZipMember::packed() const { return SizeOf(head_) + SizeOf(data_); }

bool ZipMember::Read(const std::function<void(std::string_view)>& take, std::string& error) const {
  if (stored_) {
    return ReadPacked(
        [&take](std::string_view bytes) {
          take(bytes);
          return true;
        },
        error);
  }
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  std::string piece(kChunk, '\0');
  int status = Z_OK;
  const bool read = ReadPacked(
      [&](std::string_view bytes) {
        while (!bytes.empty() && status == Z_OK) {
          const auto n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
          z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
          z.avail_in = n;
          // Until the input is used up and the output has found room.
          do {
            z.next_out = reinterpret_cast<Bytef*>(piece.data());
            z.avail_out = static_cast<uInt>(piece.size());
            status = inflate(&z, Z_NO_FLUSH);
            take(std::string_view(piece.data(), piece.size() - z.avail_out));
            if (status == Z_BUF_ERROR && z.avail_in == 0) status = Z_OK;  // wants the next bytes
          } while (status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
          bytes.remove_prefix(n - z.avail_in);
        }
        return status == Z_OK;
      },
      error);
  inflateEnd(&z);
  if (!read) return false;
  if (status != Z_STREAM_END) {
    error = "cannot inflate " + name_ + " again";
    return false;
  }
  return true;
}

ZipCloser::~ZipCloser() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  ready_.notify_one();
  worker_.join();
}

void ZipCloser::Close(ZipMember& member) {
  if (!started_) {
    started_ = true;
    try {
      worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      // No thread to be had: each member is closed here.
    }
  }
  if (!worker_.joinable()) {
    member.Close();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return queue_.size() < kWaiting; });
  queue_.push_back(&member);
  lock.unlock();
  ready_.notify_one();
}

void ZipCloser::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void ZipCloser::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return !queue_.empty() || ending_; });
    if (queue_.empty()) return;
    ZipMember* member = queue_.front();
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    member->Close();
    lock.lock();
    busy_ = false;
    done_.notify_all();
  }
}

bool ReadInOrder(const std::vector<const ZipMember*>& members, bool threads,
                 const std::function<void(std::string_view)>& take, std::string& error) {
  // Inflating is slower than what takes the bytes (a digest): a few groups
  // ahead keep it fed, each held whole until it is taken. A group is small
  // members up to kGroup bytes, so that a thread is worth its start; a
  // member as large as a group is its own, read here in pieces.
  constexpr std::size_t kAhead = 4;
  constexpr std::uint64_t kGroup = 256 * 1024;
  struct Group {
    std::size_t begin, end;
    bool ahead;  // small enough to hold whole
  };
  std::vector<Group> groups;
  for (std::size_t k = 0; k < members.size();) {
    if (members[k]->size() >= kGroup) {
      groups.push_back({k, k + 1, false});
      ++k;
      continue;
    }
    Group group{k, k, true};
    for (std::uint64_t bytes = 0;
         group.end < members.size() && bytes < kGroup && members[group.end]->size() < kGroup;
         ++group.end) {
      bytes += members[group.end]->size();
    }
    groups.push_back(group);
    k = group.end;
  }
  // A group's bytes, or the message of the read that failed.
  struct Whole {
    std::string bytes, error;
    bool read = true;
  };
  auto whole = [&members](Group group) {
    Whole got;
    for (std::size_t k = group.begin; k < group.end && got.read; ++k) {
      got.read =
          members[k]->Read([&got](std::string_view piece) { got.bytes.append(piece); }, got.error);
    }
    return got;
  };
  std::deque<std::future<Whole>> ahead;  // of the groups from aheadFrom on
  std::size_t aheadFrom = 0, next = 0;   // next: the first not yet started
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (next <= g) next = g + 1;  // this one is read here
    for (; threads && ahead.size() < kAhead && next < groups.size() && groups[next].ahead; ++next) {
      try {
        ahead.push_back(std::async(std::launch::async, whole, groups[next]));
      } catch (const std::system_error&) {
        threads = false;  // no thread to be had: each is read here in its turn
        break;
      }
      if (ahead.size() == 1) aheadFrom = next;
    }
    if (!ahead.empty() && aheadFrom == g) {
      const Whole got = ahead.front().get();
      if (!got.read) {
        error = got.error;
        return false;
      }
      take(got.bytes);
      ahead.pop_front();
      ++aheadFrom;
      continue;
    }
    for (std::size_t k = groups[g].begin; k < groups[g].end; ++k) {
      if (!members[k]->Read(take, error)) return false;
    }
  }
  return true;
}

bool WriteZip(const std::vector<ZipMember*>& members, std::ostream& out, std::string& error,
              const ZipLimits& limits) {
  // A field at or past its limit holds all ones, and its value goes in a
  // zip64 record, as zip(1) does only where a value needs one.
  const auto over = [&limits](std::uint64_t v) { return v >= limits.size; };
  const auto field32 = [&over](std::uint64_t v) {
    return over(v) ? 0xffffffffu : static_cast<std::uint32_t>(v);
  };
  // Every member is complete before any is read back from the scratch.
  for (ZipMember* member : members) {
    member->Close();
    if (member->failed_) {
      error = "cannot compress " + member->name_;
      return false;
    }
  }
  std::string central;
  std::uint64_t offset = 0;
  for (ZipMember* member : members) {
    const std::uint64_t size = member->headSize_ + member->size_;
    const std::uint64_t packed = member->packed();
    const std::uint32_t crc =
        member->headSize_ == 0
            ? member->crc_
            : static_cast<std::uint32_t>(crc32_combine(member->headCrc_, member->crc_,
                                                       static_cast<z_off_t>(member->size_)));
    // The local header's zip64 field holds both sizes; the central one's
    // only the values that outgrew their fields, in this order.
    const bool local64 = over(size) || over(packed);
    std::string extra;
    if (over(size)) Put64(extra, size);
    if (over(packed)) Put64(extra, packed);
    if (over(offset)) Put64(extra, offset);
    std::string central64;
    if (!extra.empty()) {
      Put16(central64, kZip64Tag);
      Put16(central64, static_cast<std::uint32_t>(extra.size()));
      central64 += extra;
    }
    const std::uint16_t needed = !central64.empty() ? 45 : member->stored_ ? 10 : 20;
    const std::uint16_t flags = member->stored_ ? 0 : kDeflateFlags;
    const std::uint16_t method = member->stored_ ? 0 : 8;
    std::string fixed;  // version needed .. CRC: the same in both headers
    Put16(fixed, needed);
    Put16(fixed, flags);
    Put16(fixed, method);
    Put16(fixed, kDosTime);
    Put16(fixed, kDosDate);
    Put32(fixed, crc);

    std::string local;
    Put32(local, 0x04034b50);
    local += fixed;
    Put32(local, local64 ? 0xffffffffu : field32(packed));
    Put32(local, local64 ? 0xffffffffu : field32(size));
    Put16(local, static_cast<std::uint32_t>(member->name_.size()));
    Put16(local, local64 ? 20 : 0);
    local += member->name_;
    if (local64) {
      Put16(local, kZip64Tag);
      Put16(local, 16);
      Put64(local, size);
      Put64(local, packed);
    }

    Put32(central, 0x02014b50);
    Put16(central, kMadeBy);
    central += fixed;
    Put32(central, field32(packed));
    Put32(central, field32(size));
    Put16(central, static_cast<std::uint32_t>(member->name_.size()));
    Put16(central, static_cast<std::uint32_t>(central64.size()));
    Put16(central, 0);  // no comment
    Put16(central, 0);  // disk 0
    Put16(central, 0);  // no internal attributes
    Put32(central, kUnixMode);
    Put32(central, field32(offset));
    central += member->name_;
    central += central64;

    bool written = WriteAll(out, local, error);
    if (written &&
        !member->ReadPacked(
            [&](std::string_view bytes) { return written = WriteAll(out, bytes, error); }, error)) {
      return false;
    }
    if (!written) return false;
    offset += local.size() + packed;
    std::vector<ZipPiece>().swap(member->head_);  // written: no need to hold it any more
    std::vector<ZipPiece>().swap(member->data_);
  }
  const std::uint64_t count = members.size();
  const bool count64 = count >= limits.count;
  std::string end;
  if (count64 || over(central.size()) || over(offset)) {
    const std::uint64_t at = offset + central.size();
    Put32(end, 0x06064b50);
    Put64(end, 44);  // the size of the rest of this record
    Put16(end, kMadeBy);
    Put16(end, 45);
    Put32(end, 0);  // this disk
    Put32(end, 0);  // the central directory's disk
    Put64(end, count);
    Put64(end, count);
    Put64(end, central.size());
    Put64(end, offset);
    Put32(end, 0x07064b50);  // where to find the record above
    Put32(end, 0);           // its disk
    Put64(end, at);
    Put32(end, 1);  // one disk in all
  }
  const std::uint32_t count16 = count64 ? 0xffffu : static_cast<std::uint32_t>(count);
  Put32(end, 0x06054b50);
  Put16(end, 0);  // this disk
  Put16(end, 0);  // the central directory's disk
  Put16(end, count16);
  Put16(end, count16);
  Put32(end, field32(central.size()));
  Put32(end, field32(offset));
  Put16(end, 0);  // no comment
  return WriteAll(out, central, error) && WriteAll(out, end, error);
}

}  // namespace pfsconv
