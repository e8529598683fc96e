// Body paragraphs written to a temporary file and read back in order.
#include "model/paragraph_spool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/host_file.h"

namespace pfsconv {
namespace {

constexpr std::size_t kBlock = 1 << 16;

// A paragraph's fixed part, with the size of the whole record; its tab
// stops follow when they changed, then each run: its fixed part and its text.
struct SpooledParagraph {
  std::uint64_t bytes;  // of the record, this part included
  std::int32_t align, left, first, marginLeft, marginRight, spacing;
  std::uint32_t runs;
  std::uint32_t tabs;  // new stops that follow, plus one; 0: the last paragraph's
  std::uint32_t breakBefore;
};

struct SpooledRun {
  std::uint32_t attrs;
  std::uint32_t note;
  std::uint64_t size;
};

template <typename T>
char* Put(char* at, const T& value) {
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}

// memcpy, which may not be given a null pointer even for no bytes.
void Copy(void* to, const void* from, std::size_t size) {
  if (size > 0) std::memcpy(to, from, size);
}

template <typename T>
T Take(const char*& at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

}  // namespace

bool ParagraphSpool::Open(std::string& error) {
  const int fd = OpenScratchFile();  // TMPDIR is honoured, as tmpfile() does not
  if (fd >= 0) {
    file_.reset(::fdopen(fd, "w+b"));
    if (file_ == nullptr) ::close(fd);
  }
  if (file_ == nullptr) {
    error = std::string("no temporary file: ") + std::strerror(errno);
    return false;
  }
  block_.resize(2 * kBlock);
  return true;
}

void ParagraphSpool::Flush() {
  if (used_ > 0 && !failed_ && std::fwrite(block_.data(), 1, used_, file_.get()) != used_) {
    failed_ = true;
  }
  used_ = 0;
}

void ParagraphSpool::Add(const ParagraphLook& look, bool breakBefore, std::span<const Run> runs) {
  const bool newTabs = look.tabs != lastTabs_;
  if (newTabs) lastTabs_ = look.tabs;
  const std::size_t tabBytes = newTabs ? look.tabs->size() * sizeof(TabStopRecord) : 0;
  std::size_t bytes = sizeof(SpooledParagraph) + tabBytes;
  for (const Run& run : runs) bytes += sizeof(SpooledRun) + run.text.size();
  if (block_.size() - used_ < bytes) {
    Flush();
    if (block_.size() < bytes) block_.resize(bytes);
  }
  char* at = block_.data() + used_;
  at = Put(at,
           SpooledParagraph{bytes, look.align, look.left, look.first, look.marginLeft,
                            look.marginRight, look.spacing, static_cast<std::uint32_t>(runs.size()),
                            newTabs ? static_cast<std::uint32_t>(look.tabs->size() + 1) : 0u,
                            breakBefore ? 1u : 0u});
  if (newTabs) {
    Copy(at, look.tabs->data(), tabBytes);
    at += tabBytes;
  }
  for (const Run& run : runs) {
    at = Put(at, SpooledRun{run.attrs, run.note ? 1u : 0u, run.text.size()});
    Copy(at, run.text.data(), run.text.size());
    at += run.text.size();
  }
  used_ += bytes;
  if (used_ >= kBlock) Flush();
}

bool ParagraphSpool::Ensure(std::size_t size) {
  if (used_ - readAt_ >= size) return true;
  // What is left goes to the front, and the block grows for a paragraph larger than it.
  std::memmove(block_.data(), block_.data() + readAt_, used_ - readAt_);
  used_ -= readAt_;
  readAt_ = 0;
  if (block_.size() < size) block_.resize(std::max(size, 2 * kBlock));
  while (used_ < size) {
    const std::size_t got =
        std::fread(block_.data() + used_, 1, block_.size() - used_, file_.get());
    if (got == 0) return false;
    used_ += got;
  }
  return true;
}

bool ParagraphSpool::Replay(ParagraphListener& listener, std::string& error) {
  Flush();
  if (failed_ || std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) {
    error = std::string("cannot write the temporary file: ") + std::strerror(errno);
    return false;
  }
  used_ = readAt_ = 0;
  ParagraphLook look;
  std::vector<Run> runs;
  while (Ensure(sizeof(SpooledParagraph))) {
    const char* at = block_.data() + readAt_;
    const auto p = Take<SpooledParagraph>(at);
    if (p.bytes < sizeof p || !Ensure(p.bytes)) break;
    // The record lies whole in the block now, which may have moved.
    at = block_.data() + readAt_ + sizeof p;
    const char* const end = block_.data() + readAt_ + p.bytes;
    look.align = p.align;
    look.left = p.left;
    look.first = p.first;
    look.marginLeft = p.marginLeft;
    look.marginRight = p.marginRight;
    look.spacing = p.spacing;
    if (p.tabs != 0) {
      if (static_cast<std::size_t>(end - at) < (p.tabs - 1) * sizeof(TabStopRecord)) break;
      std::vector<TabStopRecord> stops(p.tabs - 1);
      Copy(stops.data(), at, stops.size() * sizeof(TabStopRecord));
      at += stops.size() * sizeof(TabStopRecord);
      look.tabs = std::make_shared<const std::vector<TabStopRecord>>(std::move(stops));
    }
    runs.resize(p.runs);
    bool whole = true;
    for (Run& run : runs) {
      if (static_cast<std::size_t>(end - at) < sizeof(SpooledRun)) {
        whole = false;
        break;
      }
      const auto r = Take<SpooledRun>(at);
      if (static_cast<std::size_t>(end - at) < r.size) {
        whole = false;
        break;
      }
      run.attrs = r.attrs;
      run.note = r.note != 0;
      run.text = std::string_view(at, r.size);
      at += r.size;
    }
    if (!whole || at != end || !look.tabs) break;
    readAt_ += p.bytes;
    listener.BodyParagraph(look, p.breakBefore != 0, runs);
  }
  if (std::ferror(file_.get())) {
    error = std::string("cannot read the temporary file: ") + std::strerror(errno);
    return false;
  }
  if (readAt_ != used_) {
    error = "the temporary file was cut short";
    return false;
  }
  return true;
}

}  // namespace pfsconv
