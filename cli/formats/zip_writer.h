// Zip packages (ODF, EPUB, DOCX): each member deflated as its bytes come (a
// large one on a thread of its own beside the writer that makes its bytes,
// where threads are allowed), its deflated bytes kept in the archive's
// scratch until the archive is written to the output once every member is
// complete.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "formats/zip_scratch.h"

namespace pfsconv {

// Where the fields of a zip archive without extensions end: a size or
// offset from `size` on, or a count of members from `count` on, is written in
// zip64 records. Tests lower them to reach those records with small archives.
struct ZipLimits {
  std::uint64_t size = 0xffffffffu;
  std::uint64_t count = 0xffffu;
};

class ZipMember {
 public:
  // stored: kept uncompressed, as the packages want of "mimetype". Its bytes
  // wait in memory and are deflated on the thread that appends them.
  explicit ZipMember(std::string name, bool stored = false);
  // A member whose deflated bytes wait in `scratch`, which outlives it; once
  // a second chunk of its bytes comes, their deflating moves to a thread of
  // its own where the scratch allows threads.
  ZipMember(std::string name, ZipScratch& scratch);
  // A member whose bytes are all there: closed at once.
  ZipMember(std::string name, std::string_view data, bool stored = false);
  ZipMember(ZipMember&&) noexcept;
  ZipMember& operator=(ZipMember&&) noexcept;
  ~ZipMember();

  void Append(std::string_view bytes);
  // Bytes that go before all those appended, for a member whose start is
  // known only at its end: deflated apart (ended on a byte, not final) and
  // put in front of the rest's deflated bytes, so that the rest never waits
  // in memory uncompressed. Once, on a compressed member.
  void Prepend(std::string_view bytes);
  // The same, the bytes handed in pieces to the function that `make` is
  // given, so that they are never whole in memory.
  using Pieces = std::function<void(std::string_view)>;
  void Prepend(const std::function<void(const Pieces&)>& make);
  // No more bytes: ends the compression and lets go of its state.
  void Close();
  // The bytes appended, handed to `take` in pieces; after Close(). False
  // with a message when the scratch does not give them back.
  bool Read(const std::function<void(std::string_view)>& take, std::string& error) const;
  const std::string& name() const { return name_; }
  // The bytes appended and prepended so far.
  std::uint64_t size() const { return headSize_ + size_; }
  // After Close(): whether zlib refused its bytes.
  bool failed() const { return failed_; }

 private:
  friend bool WriteZip(const std::vector<ZipMember*>& members, std::ostream& out,
                       std::string& error, const ZipLimits& limits);
  class Compressor;

  // Hands the bytes as the archive holds them to `take`, the head's first.
  bool ReadPacked(const std::function<bool(std::string_view)>& take, std::string& error) const;
  std::uint64_t packed() const;

  std::string name_;
  bool stored_;
  ZipScratch* scratch_ = nullptr;  // none: the bytes wait in memory
  std::string pending_;            // bytes not yet given to the compressor
  std::vector<ZipPiece> head_;     // the prepended bytes, deflated
  std::uint32_t headCrc_ = 0;
  std::uint64_t headSize_ = 0;
  std::vector<ZipPiece> data_;  // the rest as the archive holds them
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
  std::unique_ptr<Compressor> compressor_;  // until closed
  bool closed_ = false;
  bool failed_ = false;  // zlib refused
};

// Closes members on a thread of its own, in the order they come, where
// threads are allowed, so that a writer of many small
// members (a book's sections, each too small to move to a thread of its
// own) goes on making the next meanwhile; else each at once. A few members
// wait at most. A member given stays put and untouched until Wait().
class ZipCloser {
 public:
  // threads: whether the closing may move to a thread of its own.
  explicit ZipCloser(bool threads) : started_(!threads) {}
  ZipCloser(const ZipCloser&) = delete;
  ZipCloser& operator=(const ZipCloser&) = delete;
  ~ZipCloser();  // closes what waits
  void Close(ZipMember& member);
  // Every member given is closed.
  void Wait();

 private:
  void Work();

  static constexpr std::size_t kWaiting = 8;
  bool started_ = false;  // a thread was asked for, or none is allowed
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable ready_, done_;
  std::deque<ZipMember*> queue_;
  bool busy_ = false;  // the worker holds a member
  bool ending_ = false;
};

// The bytes of closed members, handed to `take` in pieces, member after
// member: where threads are allowed, the next few small members are
// inflated on threads of their own meanwhile, a group of them to a thread.
// False with a message when the scratch does not give them back.
bool ReadInOrder(const std::vector<const ZipMember*>& members, bool threads,
                 const std::function<void(std::string_view)>& take, std::string& error);

// Finishes the members and writes the archive to out, the members in the
// given order, each dated 2000-01-01 00:00 so that the same document gives
// the same bytes; zip64 records only where a value outgrows its field.
// False with a message on failure.
bool WriteZip(const std::vector<ZipMember*>& members, std::ostream& out, std::string& error,
              const ZipLimits& limits = {});

}  // namespace pfsconv
