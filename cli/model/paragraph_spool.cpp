// Body paragraphs written to a temporary file and read back in order.
#include "model/paragraph_spool.h"

#include <cerrno>
#include <cstring>

namespace pfsconv {
namespace {

constexpr std::size_t kBlock = 1 << 16;

// A paragraph's fixed part; its tab stops follow when they changed, then
// each run: its fixed part and its text.
struct SpooledParagraph {
  std::int32_t align, left, first, marginLeft, marginRight, spacing;
  std::uint32_t runs;
  std::uint32_t tabs;  // new stops that follow, plus one; 0: the last paragraph's
  std::uint8_t breakBefore;
};

struct SpooledRun {
  std::uint32_t attrs;
  std::uint32_t size;
  std::uint8_t note;
};

}  // namespace

bool ParagraphSpool::Open(std::string& error) {
  file_.reset(std::tmpfile());
  if (file_ == nullptr) {
    error = std::string("no temporary file: ") + std::strerror(errno);
    return false;
  }
  block_.reserve(kBlock);
  return true;
}

void ParagraphSpool::Put(const void* bytes, std::size_t size) {
  const char* from = static_cast<const char*>(bytes);
  block_.insert(block_.end(), from, from + size);
}

void ParagraphSpool::Flush() {
  if (!block_.empty() && !failed_ &&
      std::fwrite(block_.data(), 1, block_.size(), file_.get()) != block_.size()) {
    failed_ = true;
  }
  block_.clear();
}

void ParagraphSpool::Add(const ParagraphLook& look, bool breakBefore, std::span<const Run> runs) {
  SpooledParagraph p{look.align,
                     look.left,
                     look.first,
                     look.marginLeft,
                     look.marginRight,
                     look.spacing,
                     static_cast<std::uint32_t>(runs.size()),
                     0,
                     static_cast<std::uint8_t>(breakBefore)};
  const bool newTabs = look.tabs != lastTabs_;
  if (newTabs) {
    lastTabs_ = look.tabs;
    p.tabs = static_cast<std::uint32_t>(look.tabs->size() + 1);
  }
  Put(&p, sizeof p);
  if (newTabs) Put(look.tabs->data(), look.tabs->size() * sizeof(TabStopRecord));
  for (const Run& run : runs) {
    SpooledRun r{run.attrs, static_cast<std::uint32_t>(run.text.size()),
                 static_cast<std::uint8_t>(run.note)};
    Put(&r, sizeof r);
    Put(run.text.data(), run.text.size());
  }
  if (block_.size() >= kBlock) Flush();
}

bool ParagraphSpool::Get(void* bytes, std::size_t size) {
  char* to = static_cast<char*>(bytes);
  while (size > 0) {
    if (readAt_ == block_.size()) {
      block_.resize(kBlock);
      const std::size_t got = std::fread(block_.data(), 1, kBlock, file_.get());
      block_.resize(got);
      readAt_ = 0;
      if (got == 0) return false;
    }
    const std::size_t take = std::min(size, block_.size() - readAt_);
    std::memcpy(to, block_.data() + readAt_, take);
    readAt_ += take;
    to += take;
    size -= take;
  }
  return true;
}

bool ParagraphSpool::Replay(ParagraphListener& listener, std::string& error) {
  Flush();
  if (failed_ || std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) {
    error = std::string("cannot write the temporary file: ") + std::strerror(errno);
    return false;
  }
  block_.clear();
  readAt_ = 0;
  ParagraphLook look;
  std::vector<Run> runs;
  std::vector<std::size_t> sizes;
  std::string text;
  SpooledParagraph p;
  while (Get(&p, sizeof p)) {
    look.align = p.align;
    look.left = p.left;
    look.first = p.first;
    look.marginLeft = p.marginLeft;
    look.marginRight = p.marginRight;
    look.spacing = p.spacing;
    bool whole = true;
    if (p.tabs != 0) {
      std::vector<TabStopRecord> stops(p.tabs - 1);
      whole = Get(stops.data(), stops.size() * sizeof(TabStopRecord));
      look.tabs = std::make_shared<const std::vector<TabStopRecord>>(std::move(stops));
    }
    runs.resize(p.runs);
    sizes.resize(p.runs);
    text.clear();
    for (std::uint32_t k = 0; whole && k < p.runs; ++k) {
      SpooledRun r;
      whole = Get(&r, sizeof r);
      runs[k].attrs = r.attrs;
      runs[k].note = r.note != 0;
      sizes[k] = r.size;
      const std::size_t at = text.size();
      text.resize(at + r.size);
      whole = whole && Get(text.data() + at, r.size);
    }
    if (!whole || !look.tabs) {
      error = "the temporary file was cut short";
      return false;
    }
    std::size_t at = 0;
    for (std::uint32_t k = 0; k < p.runs; ++k) {
      runs[k].text = std::string_view(text.data() + at, sizes[k]);
      at += sizes[k];
    }
    listener.BodyParagraph(look, p.breakBefore != 0, runs);
  }
  if (std::ferror(file_.get())) {
    error = std::string("cannot read the temporary file: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace pfsconv
