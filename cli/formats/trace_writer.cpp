// The trace: a line per call of the filter.
#include "formats/trace_writer.h"

#include <charconv>
#include <cstring>
#include <optional>

#include "formats/write_all.h"

namespace pfsconv {

// Turns each filter call into one text line, built in a fixed block that goes to the stream when
// it runs low on room. Each line method chains Put calls and finishes with EndLine, which leaves
// space for the next line, so numbers are written without a check of their own. Single-byte Char
// calls skip this and copy a line prepared here. TraceFormat owns the writer, makes it on the
// first calls(), and has finish() push out whatever the block still holds.
TraceWriter::TraceWriter(std::ostream& out) : out_(out) {
  for (unsigned ch = 0; ch < charLines_.size(); ++ch) {
    CharLine& line = charLines_[ch];
    std::memcpy(line.text, "OutChar ", 8);
    // The longest case, 255, takes 8 + 3 + 1 = 12 of the 16 bytes, so the newline has room.
    char* end = std::to_chars(line.text + 8, line.text + sizeof line.text, ch).ptr;
    *end++ = '\n';
    line.size = static_cast<std::uint8_t>(end - line.text);
  }
}

// Only hands the block over; a failed write stays in the stream's state, where finish() finds it.
void TraceWriter::Flush() {
  if (used_ == 0) return;
  out_.write(block_.data(), static_cast<std::streamsize>(used_));
  used_ = 0;
}

// Fills the block to its last byte before each flush, so on return the block may be exactly full.
void TraceWriter::Put(std::string_view text) {
  while (text.size() > block_.size() - used_) {  // only a long host step
    const std::size_t part = block_.size() - used_;
    std::memcpy(block_.data() + used_, text.data(), part);
    used_ += part;
    text.remove_prefix(part);
    Flush();
  }
  std::memcpy(block_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

void TraceWriter::Put(std::int64_t value) {
  // Relies on the room EndLine left: even Spacing with four 11-character values comes to 83 bytes,
  // under 128.
  used_ = static_cast<std::size_t>(
      std::to_chars(block_.data() + used_, block_.data() + block_.size(), value).ptr -
      block_.data());
}

// Every line but a host step is shorter than kLongestLine: room for the
// next is made at the end of each.
void TraceWriter::EndLine() {
  block_[used_++] = '\n';
  // Flushes once used_ passes 65408.
  if (block_.size() - used_ < kLongestLine) Flush();
}

void TraceWriter::Char(std::int32_t ch) {
  // The cast makes a negative ch huge, so -1 takes the general path below along with values from
  // 256 up.
  if (static_cast<std::uint32_t>(ch) < charLines_.size()) {
    const CharLine& line = charLines_[static_cast<std::size_t>(ch)];
    // Copies all 16 bytes, a fixed size, but used_ grows by the line's own length; the next line
    // overwrites the surplus.
    std::memcpy(block_.data() + used_, line.text, sizeof line.text);
    used_ += line.size;
    if (block_.size() - used_ < kLongestLine) Flush();
    return;
  }
  Put("OutChar ");
  Put(ch);
  EndLine();
}

void TraceWriter::CharKind(std::int32_t ch, std::int32_t kind) {
  Put("OutCharKind ");
  Put(ch);
  Put(" kind=");
  Put(kind);
  EndLine();
}

void TraceWriter::Mark(std::int32_t code, std::int32_t zero) {
  Put("OutMark code=");
  Put(code);
  Put(" zero=");
  Put(zero);
  EndLine();
}

void TraceWriter::Attr(std::int32_t attribute, std::int32_t state) {
  Put("OutAttr attr=");
  Put(attribute);
  Put(" state=");
  Put(state);
  EndLine();
}

void TraceWriter::Height(std::int32_t height) {
  Put("OutHeight ");
  Put(height);
  EndLine();
}

void TraceWriter::Align(std::int32_t alignment) {
  Put("OutAlign ");
  Put(alignment);
  EndLine();
}

void TraceWriter::Indents(std::int32_t left, std::int32_t second, std::int32_t first) {
  Put("OutIndents left=");
  Put(left);
  Put(" second=");
  Put(second);
  Put(" first=");
  Put(first);
  EndLine();
}

void TraceWriter::TabsBegin() {
  Put("OutTabsBegin");
  EndLine();
}

void TraceWriter::TabsEnd() {
  Put("OutTabsEnd");
  EndLine();
}

void TraceWriter::Tab(const TabStopRecord& stop) {
  Put("OutTab kind=");
  Put(stop.kind);
  Put(" char=");
  Put(stop.alignChar);
  Put(" third=");
  Put(stop.third);
  Put(" pos=");
  Put(stop.position);
  EndLine();
}

void TraceWriter::Margins(std::int32_t left, std::int32_t right) {
  Put("OutMargins left=");
  Put(left);
  Put(" right=");
  Put(right);
  EndLine();
}

void TraceWriter::Region(std::int32_t region, std::int32_t three) {
  Put("OutRegion region=");
  Put(region);
  Put(" three=");
  Put(three);
  EndLine();
}

void TraceWriter::Break(std::int32_t kind, std::int32_t zero, std::int32_t answer) {
  Put("OutBreak kind=");
  Put(kind);
  Put(" zero=");
  Put(zero);
  if (answer != 0) {
    Put(" -> ");
    Put(answer);
  }
  EndLine();
}

void TraceWriter::SectionKind(std::int32_t kind) {
  Put("OutSectionKind ");
  Put(kind);
  EndLine();
}

void TraceWriter::Spacing(std::int32_t one, std::int32_t spacing, std::int32_t zero1,
                          std::int32_t zero2) {
  Put("OutSpacing one=");
  Put(one);
  Put(" spacing=");
  Put(spacing);
  Put(" zero1=");
  Put(zero1);
  Put(" zero2=");
  Put(zero2);
  EndLine();
}

void TraceWriter::HostStep(std::string_view text) {
  Put("# ");
  Put(text);
  // The text may have left the block full, and EndLine stores its newline before it checks for
  // room.
  if (block_.size() - used_ < kLongestLine) Flush();
  EndLine();
}

namespace {

// The lines go straight to the output as they come: a trace is many times
// the size of its document, too much to hold.
class TraceFormat : public Writer {
 public:
  FilterOutput& calls(std::ostream& out) override {
    // The first call's stream is kept by reference and must outlive the writer; later calls return
    // the same writer.
    if (!writer_) writer_.emplace(out);
    return *writer_;
  }
  bool finish(std::ostream& out, std::string& error) override {
    if (writer_) writer_->Flush();
    // With no bytes to add, this flushes the stream and reports a failure of any earlier write.
    return WriteAll(out, {}, error);
  }

 private:
  std::optional<TraceWriter> writer_;
};

}  // namespace

std::unique_ptr<Writer> MakeTraceFormat(const WriterSettings& /*settings*/) {
  return std::make_unique<TraceFormat>();
}

}  // namespace pfsconv
