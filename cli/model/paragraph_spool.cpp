// Body paragraphs written to a temporary file and read back in order, or
// read from the input again when the file fails.
#include "model/paragraph_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "host/host_file.h"
#include "model/paragraph_assembler.h"
#include "platform/files.h"

namespace pfsconv {
namespace {

// Stores body paragraphs as a compact byte stream and plays them back once the document is
// complete. Add encodes each paragraph into block_ as its differences from the one before, and
// Flush moves the block to a scratch file when it outgrows its limit. Replay decodes from memory
// or from the file, and parses the input again when that fails. Writer and reader both start look_
// from the default and update it paragraph by paragraph, so the stream can only be read from its
// start.
constexpr std::size_t kBlock = 1 << 16;

// A paragraph starts with a byte: what follows it, and its number of runs
// up to kManyRuns (more: the rest follows as a number). Then the look's six
// numbers when they changed, the tab stops when they changed, and each run:
// its attributes and note flag as one number, its text's size, its text.
// Numbers take seven bits a byte, signed ones folded to unsigned first.
enum : std::uint8_t {
  // The flags fill the low three bits of the head byte, below the run count: two runs with a new
  // look and nothing else give 2 << 3 | 1 = 17.
  kNewLook = 1,
  kNewTabs = 2,
  kBreakBefore = 4,
};
constexpr unsigned kRunShift = 3;
// The largest count that five bits hold serves as an escape: 31 runs are written as 31 and then
// the number 0, 40 runs as 31 and then 9.
constexpr std::uint64_t kManyRuns = 31;
constexpr std::size_t kMaxNumber = 10;  // bytes of a 64-bit number

// Writes the low seven bits first, the top bit set on a byte that has another after it: 300
// becomes 0xAC 0x02. It checks no bounds, so the caller must have kMaxNumber bytes free.
char* PutNumber(char* at, std::uint64_t value) {
  while (value >= 0x80) {
    *at++ = static_cast<char>(value | 0x80);
    value >>= 7;
  }
  *at++ = static_cast<char>(value);
  return at;
}

// Moves the sign to the lowest bit, so that small negative values stay short: an indent of -720
// becomes 1439, two bytes instead of ten.
std::uint64_t Fold(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// Undoes Fold: the low bit gives 0 or -1, and the xor flips the bits back, so 1439 gives 719 ^ -1
// = -720.
std::int64_t Unfold(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// Leaves the tab stops out, since Add compares them under their own flag. A number added to the
// look must be compared here too, or a change in it alone would not be written.
bool SameLook(const ParagraphLook& a, const ParagraphLook& b) {
  return a.align == b.align && a.left == b.left && a.first == b.first &&
         a.marginLeft == b.marginLeft && a.marginRight == b.marginRight && a.spacing == b.spacing;
}

// The paragraphs of a second read, those the file gave already left out.
class Forward : public ParagraphListener {
 public:
  Forward(ParagraphListener& to, std::uint64_t skip) : to_(to), skip_(skip) {}
  void BodyParagraph(const ParagraphLook& look, bool breakBefore,
                     std::span<const Run> runs) override {
    // The count rises for a skipped paragraph too, since ReadInputAgain compares the total with
    // added_.
    if (seen_++ >= skip_) to_.BodyParagraph(look, breakBefore, runs);
  }
  // The survey took them in the first read.
  void RegionParagraph(bool, const ParagraphLook&, std::span<const Run>) override {}
  std::uint64_t seen() const { return seen_; }

 private:
  ParagraphListener& to_;
  std::uint64_t skip_;
  std::uint64_t seen_ = 0;
};

}  // namespace

// The limit is capped at half of block_, so a spool in memory has at least kBlock bytes free
// before each Add.
ParagraphSpool::ParagraphSpool(const CodePage& codePage, bool commands, ReadAgain readAgain,
                               std::size_t memory)
    : codePage_(codePage),
      commands_(commands),
      readAgain_(std::move(readAgain)),
      memory_(std::min(memory, kBlock)) {}

ParagraphSpool::~ParagraphSpool() {
  if (fd_ >= 0) platform::Close(fd_);
}

void ParagraphSpool::Open() {
  // Does nothing while a spool is running or after it has failed, so a second call neither drops
  // what is in the block nor tries the file again.
  if (fd_ >= 0 || inMemory_ || !fault_.empty()) return;
  block_.resize(2 * kBlock);
  inMemory_ = true;
  if (memory_ == 0) MakeFile();
}

bool ParagraphSpool::MakeFile() {
  inMemory_ = false;
  fd_ = OpenScratchFile();  // TMPDIR is honoured, as tmpfile() does not
  if (fd_ < 0) {
    Fail("cannot make a temporary file", errno);
    return false;
  }
  return true;
}

void ParagraphSpool::Fail(const char* what, int error) {
  if (fault_.empty()) {
    fault_ = std::string(what) + " in " + ScratchFolder();
    if (error != 0) fault_ += std::string(": ") + std::strerror(error);
  }
  if (fd_ >= 0) platform::Close(fd_);
  fd_ = -1;
  inMemory_ = false;
  // The paragraphs come from the input again: the file's room goes back.
  std::vector<char>().swap(block_);
  std::vector<Run>().swap(runs_);
  used_ = start_ = at_ = 0;
}

void ParagraphSpool::Flush() {
  if (inMemory_ && !MakeFile()) return;
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped. A write of
  // 0 counts as an I/O error, or the loop would not end.
  for (std::size_t done = 0; done < used_ && fd_ >= 0;) {
    const long put = platform::WriteSome(fd_, block_.data() + done, used_ - done);
    if (put <= 0) {
      Fail("cannot write the temporary file", put < 0 ? errno : EIO);
      return;
    }
    done += static_cast<std::size_t>(put);
    written_ += static_cast<std::uint64_t>(put);
  }
  used_ = 0;
}

void ParagraphSpool::Add(const ParagraphLook& look, bool breakBefore, std::span<const Run> runs) {
  // Counted even when nothing is stored, as the second read of the input is checked against this
  // total.
  ++added_;
  if (fd_ < 0 && !inMemory_) return;  // read again at the replay
  const bool newLook = !SameLook(look, look_);
  // Compares the pointers, not the stops. look_ holds on to the last set, so its address cannot
  // come back for a different one.
  const bool newTabs = look.tabs != look_.tabs;
  const std::size_t tabBytes = newTabs ? look.tabs->size() * sizeof(TabStopRecord) : 0;
  // An upper bound of the encoded size, each number taken at ten bytes, since the writes below
  // check nothing. A new look and one run of 100 bytes, the tabs unchanged, give 1 + 10 + 60 + 20
  // + 100 = 191.
  std::size_t most =
      1 + kMaxNumber + (newLook ? 6 * kMaxNumber : 0) + (newTabs ? kMaxNumber + tabBytes : 0);
  for (const Run& run : runs) most += 2 * kMaxNumber + run.text.size();
  if (block_.size() - used_ < most) {
    Flush();
    if (fd_ < 0) return;
    if (block_.size() < most) block_.resize(most);
  }
  const std::size_t before = used_;
  char* const begin = block_.data() + used_;
  char* at = begin;
  const std::uint64_t count = runs.size();
  *at++ = static_cast<char>((std::min(count, kManyRuns) << kRunShift) | (newLook ? kNewLook : 0) |
                            (newTabs ? kNewTabs : 0) | (breakBefore ? kBreakBefore : 0));
  if (count >= kManyRuns) at = PutNumber(at, count - kManyRuns);
  if (newLook) {
    for (std::int64_t value : {std::int64_t{look.align}, std::int64_t{look.left},
                               std::int64_t{look.first}, std::int64_t{look.marginLeft},
                               std::int64_t{look.marginRight}, std::int64_t{look.spacing}}) {
      at = PutNumber(at, Fold(value));
    }
  }
  if (newTabs) {
    at = PutNumber(at, look.tabs->size());
    if (tabBytes > 0) std::memcpy(at, look.tabs->data(), tabBytes);
    at += tabBytes;
  }
  for (const Run& run : runs) {
    at = PutNumber(at, (std::uint64_t{run.attrs} << 1) | (run.note ? 1 : 0));
    at = PutNumber(at, run.text.size());
    if (!run.text.empty()) std::memcpy(at, run.text.data(), run.text.size());
    at += run.text.size();
  }
  used_ += static_cast<std::size_t>(at - begin);
  spooled_ += used_ - before;
  look_ = look;
  if (used_ >= (inMemory_ ? memory_ : kBlock)) Flush();
}

bool ParagraphSpool::Need(std::size_t size) {
  if (used_ - at_ >= size) return true;
  // In memory both file counters are 0, so a shortage ends here and no read is tried without a
  // file.
  if (size - (used_ - at_) > written_ - readFrom_) {
    Fail("the temporary file was cut short", 0);
    return false;
  }
  // The paragraph begun goes to the front; the block grows for one larger than it.
  std::memmove(block_.data(), block_.data() + start_, used_ - start_);
  used_ -= start_;
  at_ -= start_;
  start_ = 0;
  if (block_.size() < at_ + size) block_.resize(std::max(at_ + size, 2 * kBlock));
  while (used_ - at_ < size) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(block_.size() - used_, written_ - readFrom_));
    const long got = platform::ReadAt(fd_, block_.data() + used_, want, readFrom_);
    if (got <= 0) {
      Fail(got < 0 ? "cannot read the temporary file" : "the temporary file was cut short",
           got < 0 ? errno : 0);
      return false;
    }
    used_ += static_cast<std::size_t>(got);
    readFrom_ += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool ParagraphSpool::Varint(std::uint64_t& value) {
  value = 0;
  for (unsigned shift = 0; shift < 7 * kMaxNumber; shift += 7) {
    if (!Need(1)) return false;
    const auto byte = static_cast<std::uint8_t>(block_[at_++]);
    value |= std::uint64_t{byte & 0x7fu} << shift;
    if (byte < 0x80) return true;
  }
  Fail("the temporary file is damaged", 0);
  return false;
}

bool ParagraphSpool::ReadParagraph() {
  // Need keeps the bytes from start_ on when it moves the block, so the beginning must be marked
  // before the first read.
  start_ = at_;
  if (!Need(1)) return false;
  const auto head = static_cast<std::uint8_t>(block_[at_++]);
  std::uint64_t count = head >> kRunShift;
  if (count == kManyRuns) {
    std::uint64_t more = 0;
    if (!Varint(more)) return false;
    count += more;
  }
  break_ = (head & kBreakBefore) != 0;
  if (head & kNewLook) {
    std::uint64_t v[6];
    for (std::uint64_t& value : v) {
      if (!Varint(value)) return false;
    }
    look_.align = static_cast<int>(Unfold(v[0]));
    look_.left = static_cast<std::int32_t>(Unfold(v[1]));
    look_.first = static_cast<std::int32_t>(Unfold(v[2]));
    look_.marginLeft = static_cast<std::int32_t>(Unfold(v[3]));
    look_.marginRight = static_cast<std::int32_t>(Unfold(v[4]));
    look_.spacing = static_cast<std::int32_t>(Unfold(v[5]));
  }
  if (head & kNewTabs) {
    std::uint64_t stops = 0;
    if (!Varint(stops)) return false;
    // Tested before the multiplication and the allocation, so that a damaged count can neither
    // overflow nor ask for more memory than was spooled.
    if (stops > spooled_ / sizeof(TabStopRecord)) {
      Fail("the temporary file is damaged", 0);
      return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(stops) * sizeof(TabStopRecord);
    if (!Need(bytes)) return false;
    std::vector<TabStopRecord> tabs(static_cast<std::size_t>(stops));
    if (bytes > 0) std::memcpy(tabs.data(), block_.data() + at_, bytes);
    at_ += bytes;
    look_.tabs = std::make_shared<const std::vector<TabStopRecord>>(std::move(tabs));
  }
  // Every run takes two bytes at least.
  if (!look_.tabs || count > spooled_ / 2) {
    Fail("the temporary file is damaged", 0);
    return false;
  }
  runs_.resize(static_cast<std::size_t>(count));
  textAt_.resize(runs_.size());
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    std::uint64_t tag = 0, size = 0;
    if (!Varint(tag) || !Varint(size)) return false;
    if (size > spooled_ || !Need(static_cast<std::size_t>(size))) {
      if (fd_ >= 0) Fail("the temporary file is damaged", 0);
      return false;
    }
    runs_[r].attrs = static_cast<unsigned>(tag >> 1);
    runs_[r].note = (tag & 1) != 0;
    // Only the size is kept for now, as an address would be void once a later Need moved or grew
    // the block.
    runs_[r].text = std::string_view(nullptr, static_cast<std::size_t>(size));
    textAt_[r] = at_ - start_;  // the block may still move
    at_ += static_cast<std::size_t>(size);
  }
  // The whole paragraph is in the block now, so the views can take their addresses. They hold
  // until the next paragraph is read.
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    runs_[r].text = std::string_view(block_.data() + start_ + textAt_[r], runs_[r].text.size());
  }
  return true;
}

bool ParagraphSpool::ReadBack(ParagraphListener& listener, bool inMemory) {
  if (!inMemory) used_ = 0;
  start_ = at_ = 0;
  readFrom_ = 0;
  // Must match the state Add began from, as a first paragraph with the default look carries no
  // kNewLook. The null tabs make a stream whose first paragraph brings no tab stops count as
  // damaged.
  look_ = ParagraphLook{};
  look_.tabs = nullptr;
  while (delivered_ < added_) {
    if (!ReadParagraph()) return false;
    ++delivered_;
    listener.BodyParagraph(look_, break_, runs_);
  }
  if (at_ != used_ || readFrom_ != written_) {
    Fail("the temporary file is damaged", 0);
    return false;
  }
  return true;
}

bool ParagraphSpool::ReadInputAgain(ParagraphListener& listener, std::string& error) {
  if (fault_.empty()) fault_ = "no temporary file";
  if (!readAgain_) {
    error = fault_;
    return false;
  }
  // Leaves out what ReadBack already gave the listener: if it failed after 40 of 100 paragraphs,
  // the second read passes on the other 60.
  Forward forward(listener, delivered_);
  ParagraphAssembler assembler(codePage_, commands_, forward);
  std::string why;
  if (!readAgain_(assembler, why)) {
    error = fault_ + "; reading the input again: " + why;
    return false;
  }
  // Hands on a paragraph still open at the end, so it must run before the counts are compared.
  assembler.Finish();
  if (forward.seen() != added_) {
    error = fault_ + "; the input changed before it was read again";
    return false;
  }
  delivered_ = added_;
  return true;
}

bool ParagraphSpool::Replay(ParagraphListener& listener, std::string& error) {
  if (inMemory_ && ReadBack(listener, true)) return true;
  // Writes what is still in the block, so that the file holds the whole stream. This may fail and
  // close the file, hence fd_ is tested again below.
  if (fd_ >= 0) Flush();
  if (fd_ >= 0 && ReadBack(listener, false)) return true;
  return ReadInputAgain(listener, error);
}

}  // namespace pfsconv
