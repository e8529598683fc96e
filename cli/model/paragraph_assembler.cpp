// Paragraphs assembled from the filter's calls.
#include "model/paragraph_assembler.h"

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
                                       ParagraphListener& listener, bool bodyText)
    : codePage_(codePage),
      commands_(commands),
      listener_(listener),
      bodyText_(bodyText),
      tabs_(std::make_shared<const std::vector<TabStopRecord>>()) {
  utf8_['\t'] = "\t";
  for (unsigned byte = 0; byte < utf8_.size(); ++byte) {
    if (byte == '\t') continue;
    utf8_[byte] = codePage_.Utf8(static_cast<std::uint8_t>(byte));
  }
}

Run& ParagraphAssembler::NewRun(bool note) {
  if (runs_ == runPool_.size()) runPool_.emplace_back();
  Run& run = runPool_[runs_++];
  run.attrs = attrs_;
  run.text.clear();
  run.note = note;
  open_ = note ? nullptr : &run;  // text after a note starts a run of its own
  return run;
}

// Called for every character: the run open and the byte's text in hand.
void ParagraphAssembler::AddText(std::int32_t ch) {
  // 65535: a header line ran past the end of the file
  if (static_cast<std::uint32_t>(ch) > 255) return;
  currentHasText_ = true;
  const std::string_view utf8 = utf8_[static_cast<std::uint8_t>(ch)];
  if (utf8.empty()) return;
  if (open_ == nullptr || open_->attrs != attrs_) NewRun(false);
  if (!bodyText_ && !inRegion_) return;
  if (utf8.size() == 1) {
    open_->text.push_back(utf8[0]);
  } else {
    open_->text.append(utf8);
  }
}

void ParagraphAssembler::Char(std::int32_t ch) {
  spacingAfterText_ = false;
  AddText(ch);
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
    Run& note = NewRun(true);
    for (char c : command_) note.text += codePage_.Utf8(static_cast<std::uint8_t>(c));
    currentHasText_ = true;
  }
  command_.clear();
}

void ParagraphAssembler::Mark(std::int32_t code, std::int32_t /*zero*/) {
  if (code != VW_MARK_NEW_PAGE || inRegion_) return;
  if (runs_ == 0) {
    breakBefore_ = true;
  } else if (pageBreaks_.empty() || pageBreaks_.back() != runs_) {
    pageBreaks_.push_back(runs_);
    open_ = nullptr;  // the text after the break is a run of the next piece
  }
}

void ParagraphAssembler::Attr(std::int32_t attribute, std::int32_t state) {
  unsigned bit = BitOf(attribute);
  attrs_ = state != 0 ? attrs_ | bit : attrs_ & ~bit;
}

void ParagraphAssembler::Align(std::int32_t alignment) { align_ = alignment; }

void ParagraphAssembler::Indents(std::int32_t left, std::int32_t /*second*/, std::int32_t first) {
  left_ = left;
  first_ = first;
}

void ParagraphAssembler::TabsBegin() { pendingTabs_.clear(); }

// The same stops sent again stay the same set, so what is made of them
// downstream is made once.
void ParagraphAssembler::TabsEnd() {
  if (!SameStops(*tabs_, pendingTabs_)) {
    tabs_ = std::make_shared<const std::vector<TabStopRecord>>(pendingTabs_);
  }
}

void ParagraphAssembler::Tab(const TabStopRecord& stop) { pendingTabs_.push_back(stop); }

void ParagraphAssembler::Margins(std::int32_t left, std::int32_t right) {
  marginLeft_ = left;
  marginRight_ = right;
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
  runs_ = 0;
  open_ = nullptr;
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
  std::span<const Run> runs(runPool_.data(), runs_);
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
  if (!pageBreaks_.empty() && pageBreaks_.back() == runs_) {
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
      std::size_t to = k < pageBreaks_.size() ? pageBreaks_[k] : runs_;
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
      if (runs_ != 0) EndParagraph();
      inRegion_ = true;
      regionKind_ = VW_REGION_HEADER;
      break;
    case VW_BREAK_REGION_END:
      if (runs_ != 0) EndParagraph();
      inRegion_ = false;
      break;
    default:
      break;
  }
}

void ParagraphAssembler::Finish() {
  if (runs_ != 0) {
    inRegion_ = false;
    EndParagraph();
  }
}

}  // namespace pfsconv
