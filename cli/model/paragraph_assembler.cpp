// Paragraphs assembled from the filter's calls.
#include "model/paragraph_assembler.h"

#include <algorithm>
#include <cstring>

namespace pfsconv {
namespace {

unsigned BitOf(std::int32_t attribute) {
  switch (attribute) {
    case VW_ATTR_BOLD:
      return kBold;
    case VW_ATTR_ITALIC:
      return kItalic;
    case VW_ATTR_UNDERLINE:
      return kUnderline;
    case VW_ATTR_SUPERSCRIPT:
      return kSuper;
    case VW_ATTR_SUBSCRIPT:
      return kSub;
    default:
      return 0;
  }
}

bool SameStops(const std::vector<TabStopRecord>& a, const std::vector<TabStopRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].alignChar != b[i].alignChar || a[i].third != b[i].third ||
        a[i].position != b[i].position) {
      return false;
    }
  }
  return true;
}

}  // namespace

ParagraphAssembler::ParagraphAssembler(const CodePage& codePage, bool commands,
                                       ParagraphListener& listener)
    : codePage_(codePage),
      commands_(commands),
      listener_(listener),
      tabs_(std::make_shared<const std::vector<TabStopRecord>>()) {
  for (unsigned byte = 0; byte < utf8_.size(); ++byte) {
    const std::string_view text = Utf8(static_cast<std::uint8_t>(byte));
    Utf8Bytes& entry = utf8_[byte];
    if (text.size() <= sizeof entry.bytes) {  // else (never in a single-byte code page) slowly
      text.copy(entry.bytes, text.size());
      entry.size = static_cast<std::uint8_t>(text.size());
    }
  }
  asciiKept_ = true;
  for (unsigned byte = 0x20; byte < 0x7f; ++byte) {
    const Utf8Bytes& entry = utf8_[byte];
    if (entry.size != 1 || static_cast<unsigned char>(entry.bytes[0]) != byte) asciiKept_ = false;
  }
}

std::string_view ParagraphAssembler::Utf8(std::uint8_t byte) const {
  if (byte == '\t') return "\t";
  return codePage_.Utf8(byte);
}

void ParagraphAssembler::Grow(std::size_t more) {
  const std::size_t used = static_cast<std::size_t>(put_ - buffer_.get());
  const std::size_t capacity = std::max(
      {std::size_t{4096}, 2 * static_cast<std::size_t>(end_ - buffer_.get()), used + more});
  auto bigger = std::make_unique<char[]>(capacity);
  if (used > 0) std::memcpy(bigger.get(), buffer_.get(), used);
  buffer_ = std::move(bigger);
  put_ = buffer_.get() + used;
  end_ = buffer_.get() + capacity;
}

void ParagraphAssembler::Append(std::string_view text) {
  if (static_cast<std::size_t>(end_ - put_) < text.size()) Grow(text.size());
  text.copy(put_, text.size());
  put_ += text.size();
}

void ParagraphAssembler::UpdateJoins() {
  joins_ = !runs_.empty() && !runs_.back().note && runs_.back().attrs == attrs_ &&
           (pageBreaks_.empty() || pageBreaks_.back() != runs_.size());
}

void ParagraphAssembler::NewRun(bool note) {
  begins_.push_back(static_cast<std::size_t>(put_ - buffer_.get()));
  runs_.push_back({attrs_, {}, note});
  UpdateJoins();  // text after a note starts a run of its own
}

void ParagraphAssembler::AddText(std::int32_t ch) {
  // 65535: a header line ran past the end of the file
  if (static_cast<std::uint32_t>(ch) > 255) return;
  currentHasText_ = true;
  const std::string_view text = Utf8(static_cast<std::uint8_t>(ch));
  if (text.empty()) return;
  if (!joins_) NewRun(false);
  Append(text);
}

void ParagraphAssembler::Char(std::int32_t ch) {
  spacingAfterText_ = false;
  AddText(ch);
}

// Characters are most of the calls: a run of them is copied with what it
// needs in hand, each byte's text and room for the longest; the rest (a new
// run, a byte with no text) is AddText's.
void ParagraphAssembler::Chars(std::span<const std::uint8_t> bytes) {
  spacingAfterText_ = false;
  const std::uint8_t* at = bytes.data();
  const std::uint8_t* const end = at + bytes.size();
  while (at < end) {
    if (!joins_) {
      AddText(*at++);
      continue;
    }
    const std::size_t most = static_cast<std::size_t>(end - at) * sizeof(Utf8Bytes::bytes);
    if (static_cast<std::size_t>(end_ - put_) < most) Grow(most);
    char* put = put_;
    for (; at < end; ++at) {
      // Most text is printable ASCII, which most code pages keep: eight
      // bytes at a time are copied as they are when none is below 0x20 or
      // from 0x7f up.
      if (asciiKept_) {
        constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
        while (end - at >= 8) {
          std::uint64_t x;
          std::memcpy(&x, at, sizeof x);
          if ((((x - kOnes * 0x20) | (x + kOnes)) & ~x & kHigh) != 0 || (x & kHigh) != 0) break;
          std::memcpy(put, at, sizeof x);
          put += sizeof x;
          at += sizeof x;
        }
        if (at == end) break;
      }
      const Utf8Bytes& text = utf8_[*at];
      if (text.size == 0) [[unlikely]] {
        break;
      }
      std::memcpy(put, text.bytes, sizeof text.bytes);
      put += text.size;
    }
    if (put != put_) currentHasText_ = true;
    put_ = put;
    if (at < end) AddText(*at++);
  }
}

void ParagraphAssembler::CharKind(std::int32_t ch, std::int32_t kind) {
  // The spaces of a blank line come at its end, after the next line's code.
  if (ch != ' ') spacingAfterText_ = false;
  if (kind == VW_CHAR_KIND_COMMAND) {
    if (!command_.empty() || ch == '*') command_ += static_cast<char>(ch & 0xFF);
    if (!commands_ && ch != ' ') currentHasCommand_ = true;
    if (command_.size() > 1 && ch == '*') CommandDone();
    if (!commands_) return;
  }
  AddText(ch);
}

void ParagraphAssembler::CommandDone() {
  std::string upper;
  for (char c : command_.substr(1, command_.size() - 2)) {
    upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  std::string word = upper.substr(0, upper.find(' '));
  std::string rest = upper.find(' ') == std::string::npos ? "" : upper.substr(upper.find(' ') + 1);
  if (word == "CENTER" || word == "C") {
    commandAlign_ = VW_ALIGN_CENTER;
  } else if (word == "RIGHT" || word == "R") {
    commandAlign_ = VW_ALIGN_RIGHT;
  } else if (word == "JUSTIFY" || word == "JY") {
    justify_ = rest == "YES" || rest == "Y";
  } else if (!commands_ && (word == "JOIN" || word == "J" || word == "GRAPH" || word == "G")) {
    NewRun(true);
    for (char c : command_) Append(codePage_.Utf8(static_cast<std::uint8_t>(c)));
    currentHasText_ = true;
  }
  command_.clear();
}

void ParagraphAssembler::Mark(std::int32_t code, std::int32_t /*zero*/) {
  if (code != VW_MARK_NEW_PAGE || inRegion_) return;
  if (runs_.empty()) {
    breakBefore_ = true;
  } else if (pageBreaks_.empty() || pageBreaks_.back() != runs_.size()) {
    pageBreaks_.push_back(runs_.size());
    joins_ = false;  // the text after the break is a run of the next piece
  }
}

void ParagraphAssembler::Attr(std::int32_t attribute, std::int32_t state) {
  unsigned bit = BitOf(attribute);
  attrs_ = state != 0 ? attrs_ | bit : attrs_ & ~bit;
  UpdateJoins();
}

void ParagraphAssembler::Align(std::int32_t alignment) { align_ = alignment; }

void ParagraphAssembler::Indents(std::int32_t left, std::int32_t /*second*/, std::int32_t first) {
  left_ = left;
  first_ = first;
}

void ParagraphAssembler::TabsBegin() { pendingTabs_.clear(); }

// The same stops sent again, or one of the last few sets, stay the same
// set, so that what is made of them downstream is made once.
void ParagraphAssembler::TabsEnd() {
  if (SameStops(*tabs_, pendingTabs_)) return;
  for (const TabStops& recent : recentTabs_) {
    if (recent && SameStops(*recent, pendingTabs_)) {
      tabs_ = recent;
      return;
    }
  }
  tabs_ = std::make_shared<const std::vector<TabStopRecord>>(pendingTabs_);
  recentTabs_[nextRecentTabs_] = tabs_;
  nextRecentTabs_ = (nextRecentTabs_ + 1) % recentTabs_.size();
}

void ParagraphAssembler::Tab(const TabStopRecord& stop) { pendingTabs_.push_back(stop); }

void ParagraphAssembler::Margins(std::int32_t left, std::int32_t right) {
  marginLeft_ = left;
  marginRight_ = right;
}

// A record's margins belong to the paragraph it stands in, which breaks here.
void ParagraphAssembler::MarginsAtBreak(std::int32_t left, std::int32_t right) {
  Margins(left, right);
}

void ParagraphAssembler::Region(std::int32_t region, std::int32_t /*three*/) {
  regionKind_ = region == VW_REGION_FOOTER ? VW_REGION_FOOTER : VW_REGION_HEADER;
}

void ParagraphAssembler::Spacing(std::int32_t /*one*/, std::int32_t spacing, std::int32_t /*zero1*/,
                                 std::int32_t /*zero2*/) {
  spacingBefore_ = spacing_;
  spacing_ = spacing;
  spacingAfterText_ = true;
}

void ParagraphAssembler::Opened(int layout, int /*generation*/, std::string_view typeName,
                                std::string_view modified) {
  lineCodesLead_ = layout == 4 || layout == 5;
  typeName_ = typeName;
  modified_ = modified;
}

void ParagraphAssembler::ClearParagraph() {
  runs_.clear();
  begins_.clear();
  put_ = buffer_.get();
  joins_ = false;
  commandAlign_ = 0;
  breakBefore_ = false;
  pageBreaks_.clear();
}

void ParagraphAssembler::EndParagraph() {
  look_.align = commandAlign_ != 0                    ? commandAlign_
                : justify_ && align_ == VW_ALIGN_LEFT ? kAlignJustify
                                                      : align_;
  look_.left = left_;
  look_.first = first_;
  look_.spacing = lineCodesLead_ && spacingAfterText_ ? spacingBefore_ : spacing_;
  if (look_.tabs != tabs_) look_.tabs = tabs_;
  look_.marginLeft = marginLeft_;
  look_.marginRight = marginRight_;
  const bool onlyCommand = currentHasCommand_ && !currentHasText_;
  currentHasText_ = false;
  currentHasCommand_ = false;
  // The runs' text, now that it has stopped moving.
  const std::size_t used = static_cast<std::size_t>(put_ - buffer_.get());
  for (std::size_t k = 0; k < runs_.size(); ++k) {
    const std::size_t end = k + 1 < runs_.size() ? begins_[k + 1] : used;
    runs_[k].text = std::string_view(buffer_.get() + begins_[k], end - begins_[k]);
  }
  std::span<const Run> runs(runs_);
  if (inRegion_) {
    listener_.RegionParagraph(regionKind_ == VW_REGION_FOOTER, look_, runs);
    ClearParagraph();
    return;
  }
  // A line that held only a command prints as nothing; its page break moves on.
  if (onlyCommand) {
    const int commandAlign = commandAlign_;
    const bool breakBefore = breakBefore_ || breakPending_;
    ClearParagraph();
    commandAlign_ = commandAlign;
    breakBefore_ = breakBefore;
    breakPending_ = false;
    return;
  }
  // A page break after the paragraph's last text belongs to the next one.
  if (!pageBreaks_.empty() && pageBreaks_.back() == runs_.size()) {
    pageBreaks_.pop_back();
    breakPending_ = true;
  }
  if (pageBreaks_.empty()) {
    listener_.BodyParagraph(look_, breakBefore_, runs);
  } else {
    // Each piece after a break starts a page, at the left indent.
    ParagraphLook rest = look_;
    rest.first = rest.left;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= pageBreaks_.size(); ++k) {
      std::size_t to = k < pageBreaks_.size() ? pageBreaks_[k] : runs_.size();
      if (k == 0) {
        listener_.BodyParagraph(look_, breakBefore_, runs.subspan(0, to));
      } else {
        listener_.BodyParagraph(rest, true, runs.subspan(from, to - from));
      }
      from = to;
    }
  }
  ClearParagraph();
  breakBefore_ = breakPending_;
  breakPending_ = false;
}

void ParagraphAssembler::Break(std::int32_t kind, std::int32_t /*zero*/, std::int32_t /*answer*/) {
  switch (kind) {
    case VW_BREAK_PARAGRAPH:
      EndParagraph();
      break;
    case VW_BREAK_REGION_BEGIN:
      if (!runs_.empty()) EndParagraph();
      inRegion_ = true;
      regionKind_ = VW_REGION_HEADER;
      break;
    case VW_BREAK_REGION_END:
      if (!runs_.empty()) EndParagraph();
      inRegion_ = false;
      break;
    default:
      break;
  }
}

void ParagraphAssembler::Finish() {
  if (!runs_.empty()) {
    inRegion_ = false;
    EndParagraph();
  }
}

}  // namespace pfsconv
