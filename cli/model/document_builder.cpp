// Assembling paragraphs from the filter's calls and playing them as a document.
#include "model/document_builder.h"

#include <algorithm>
#include <tuple>

namespace pfsconv {
namespace {

// Gathers text and layout settings as the calls arrive, cuts them into paragraphs at the breaks,
// and sends the result to librevenge when Play is called. Text goes into current_ at once, but
// indents, alignment and tabs are read only when EndParagraph runs, so a setting sent just before
// the break covers the whole paragraph. Region paragraphs go to header_ or footer_; body
// paragraphs pass through AddBody and Keep. Play comes last, since the page's text area depends on
// the margins and tab stops of the whole document.
constexpr double kTwipsPerInch = 1440.0;
constexpr int kAlignJustify = 100;  // ours: the filter has no code for it

// Our span attribute bits, one per host attribute.
enum : unsigned {
  kBold = 1,
  kItalic = 2,
  kUnderline = 4,
  kSuper = 8,
  kSub = 16,
};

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

}  // namespace

DocumentBuilder::DocumentBuilder(const CodePage& codePage, bool commands, double paperWidth,
                                 double paperHeight)
    : codePage_(codePage),
      commands_(commands),
      paperWidth_(paperWidth),
      paperHeight_(paperHeight) {}

// Adds the byte's UTF-8 form to the last run, or to a new run when the attributes have changed,
// the last run is a note, or a page break was marked after it. pageBreaks counts whole runs, so
// text behind a break must not join the run before it.
void DocumentBuilder::AddText(std::int32_t ch) {
  if (ch < 0 || ch > 255) return;  // 65535: a header line ran past the end of the file
  currentHasText_ = true;
  // A tab skips the code page, whose table shows control characters as visible signs;
  // PlayParagraph later looks for the plain tab.
  const std::string& utf8 =
      ch == '\t' ? std::string("\t") : codePage_.Utf8(static_cast<std::uint8_t>(ch));
  if (utf8.empty()) return;
  if (current_.runs.empty() || current_.runs.back().attrs != attrs_ || current_.runs.back().note ||
      (!current_.pageBreaks.empty() && current_.pageBreaks.back() == current_.runs.size())) {
    current_.runs.push_back(Run{attrs_, {}});
  }
  current_.runs.back().text += utf8;
}

void DocumentBuilder::Char(std::int32_t ch) {
  spacingAfterText_ = false;
  AddText(ch);
}

// Collects command text from its opening '*' to the next one and hands it to CommandDone. Unless
// commands are kept, the characters go no further; one that is not a space then marks the line as
// holding a command, for EndParagraph.
void DocumentBuilder::CharKind(std::int32_t ch, std::int32_t kind) {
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

// Drops both stars, puts a to z in upper case and splits at the first space: "*justify yes*" gives
// the word JUSTIFY and the rest YES, which turns justification on. A rest other than YES or Y
// turns it off. Words not listed here change nothing.
void DocumentBuilder::CommandDone() {
  std::string upper;
  for (char c : command_.substr(1, command_.size() - 2)) {
    upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  std::string word = upper.substr(0, upper.find(' '));
  std::string rest = upper.find(' ') == std::string::npos ? "" : upper.substr(upper.find(' ') + 1);
  if (word == "CENTER" || word == "C") {
    current_.commandAlign = VW_ALIGN_CENTER;
  } else if (word == "RIGHT" || word == "R") {
    current_.commandAlign = VW_ALIGN_RIGHT;
  } else if (word == "JUSTIFY" || word == "JY") {
    justify_ = rest == "YES" || rest == "Y";
  } else if (!commands_ && (word == "JOIN" || word == "J" || word == "GRAPH" || word == "G")) {
    std::string text;
    for (char c : command_) text += codePage_.Utf8(static_cast<std::uint8_t>(c));
    current_.runs.push_back(Run{attrs_, text, true});
    // A note counts as text, so a line with nothing else is still kept as a paragraph.
    currentHasText_ = true;
  }
  command_.clear();
}

void DocumentBuilder::Mark(std::int32_t code, std::int32_t /*zero*/) {
  if (code != VW_MARK_NEW_PAGE || inRegion_) return;
  // With no run in the paragraph yet, the whole of it moves to the new page. Otherwise the break
  // is stored as the count of runs so far, once however many marks follow each other there.
  if (current_.runs.empty()) {
    current_.breakBefore = true;
  } else if (current_.pageBreaks.empty() || current_.pageBreaks.back() != current_.runs.size()) {
    current_.pageBreaks.push_back(current_.runs.size());
  }
}

void DocumentBuilder::Attr(std::int32_t attribute, std::int32_t state) {
  unsigned bit = BitOf(attribute);
  attrs_ = state != 0 ? attrs_ | bit : attrs_ & ~bit;
}

void DocumentBuilder::Align(std::int32_t alignment) { align_ = alignment; }

void DocumentBuilder::Indents(std::int32_t left, std::int32_t /*second*/, std::int32_t first) {
  left_ = left;
  first_ = first;
}

void DocumentBuilder::TabsBegin() { pendingTabs_.clear(); }

void DocumentBuilder::TabsEnd() { tabs_ = pendingTabs_; }

void DocumentBuilder::Tab(const TabStopRecord& stop) { pendingTabs_.push_back(stop); }

void DocumentBuilder::Margins(std::int32_t left, std::int32_t right) {
  marginLeft_ = left;
  marginRight_ = right;
}

void DocumentBuilder::Region(std::int32_t region, std::int32_t /*three*/) {
  // Break sets the header kind when a region begins, so the call that selects a footer has to come
  // after that.
  regionKind_ = region == VW_REGION_FOOTER ? VW_REGION_FOOTER : VW_REGION_HEADER;
}

void DocumentBuilder::Spacing(std::int32_t /*one*/, std::int32_t spacing, std::int32_t /*zero1*/,
                              std::int32_t /*zero2*/) {
  // Keeps the value in force for the text already sent. With 240 in force, a call for 480 just
  // before the break leaves 240 here, and EndParagraph takes it in layouts 4 and 5.
  spacingBefore_ = spacing_;
  spacing_ = spacing;
  spacingAfterText_ = true;
}

void DocumentBuilder::Opened(int layout, int /*generation*/, std::string_view typeName,
                             std::string_view modified) {
  lineCodesLead_ = layout == 4 || layout == 5;
  typeName_ = typeName;
  modified_ = modified;
}

void DocumentBuilder::EndParagraph() {
  Paragraph p = std::move(current_);
  current_ = Paragraph{};
  // An alignment command wins over justification, and justification replaces left alignment only,
  // so centred and right-aligned paragraphs keep theirs.
  p.align = p.commandAlign != 0                   ? p.commandAlign
            : justify_ && align_ == VW_ALIGN_LEFT ? kAlignJustify
                                                  : align_;
  p.left = left_;
  p.first = first_;
  p.spacing = lineCodesLead_ && spacingAfterText_ ? spacingBefore_ : spacing_;
  p.tabs = tabs_;
  p.marginLeft = marginLeft_;
  p.marginRight = marginRight_;
  bool onlyCommand = currentHasCommand_ && !currentHasText_;
  currentHasText_ = false;
  currentHasCommand_ = false;
  if (inRegion_) {
    p.breakBefore = false;
    p.pageBreaks.clear();
    (regionKind_ == VW_REGION_FOOTER ? footer_ : header_).push_back(std::move(p));
    return;
  }
  // A line that held only a command prints as nothing; its page break moves on.
  if (onlyCommand) {
    current_.commandAlign = p.commandAlign;
    current_.breakBefore = p.breakBefore || breakPending_;
    breakPending_ = false;
    return;
  }
  // A page break after the paragraph's last text belongs to the next one.
  if (!p.pageBreaks.empty() && p.pageBreaks.back() == p.runs.size()) {
    // The count equals runs.size() when no run followed the mark: with three runs, a 3 is dropped
    // here and the next paragraph starts the page. Left in, it would make AddBody add an empty
    // piece.
    p.pageBreaks.pop_back();
    breakPending_ = true;
  }
  AddBody(std::move(p));
  current_.breakBefore = breakPending_;
  breakPending_ = false;
}

// Cuts the runs at each break and keeps every piece as a paragraph of its own: five runs with
// breaks 2 and 4 give runs 0-1, 2-3 and 4. Without breaks the loop still runs once, so an empty
// paragraph is kept too.
void DocumentBuilder::AddBody(Paragraph p) {
  std::vector<std::size_t> splits = std::move(p.pageBreaks);
  p.pageBreaks.clear();
  std::vector<Run> runs = std::move(p.runs);
  std::size_t from = 0;
  for (std::size_t k = 0; k <= splits.size(); ++k) {
    std::size_t to = k < splits.size() ? splits[k] : runs.size();
    Paragraph piece = p;
    piece.runs.assign(std::make_move_iterator(runs.begin() + static_cast<std::ptrdiff_t>(from)),
                      std::make_move_iterator(runs.begin() + static_cast<std::ptrdiff_t>(to)));
    if (k > 0) {
      piece.breakBefore = true;
      piece.first = piece.left;
    }
    Keep(std::move(piece));
    from = to;
  }
}

// Must compare each field that Keep leaves in the key. Two paragraphs that differ only in a field
// missing here would share one look, and one would be played with the other's settings.
bool DocumentBuilder::LookOrder::operator()(const Paragraph& a, const Paragraph& b) const {
  auto fields = [](const Paragraph& p) {
    return std::tie(p.align, p.commandAlign, p.left, p.first, p.marginLeft, p.marginRight,
                    p.spacing);
  };
  auto stop = [](const TabStopRecord& t) {
    return std::tie(t.kind, t.alignChar, t.third, t.position);
  };
  if (fields(a) != fields(b)) return fields(a) < fields(b);
  return std::lexicographical_compare(
      a.tabs.begin(), a.tabs.end(), b.tabs.begin(), b.tabs.end(),
      [&](const TabStopRecord& x, const TabStopRecord& y) { return stop(x) < stop(y); });
}

// Separates a paragraph's break and runs from its look, which is stored once in lookIds_. A new
// look takes as its id the size of looks_ before it is added; one already there gives back its old
// id. looks_ can point at the keys because a map's nodes do not move.
void DocumentBuilder::Keep(Paragraph p) {
  Kept kept{0, p.breakBefore, std::move(p.runs)};
  p.runs.clear();
  p.pageBreaks.clear();
  p.breakBefore = false;
  auto [it, added] = lookIds_.emplace(std::move(p), static_cast<std::uint32_t>(looks_.size()));
  if (added) looks_.push_back(&it->first);
  kept.look = it->second;
  body_.push_back(std::move(kept));
}

DocumentBuilder::Paragraph DocumentBuilder::Expand(const Kept& kept) const {
  Paragraph p = *looks_[kept.look];
  p.breakBefore = kept.breakBefore;
  p.runs = kept.runs;
  return p;
}

void DocumentBuilder::Break(std::int32_t kind, std::int32_t /*zero*/, std::int32_t /*answer*/) {
  switch (kind) {
    case VW_BREAK_PARAGRAPH:
      EndParagraph();
      break;
    case VW_BREAK_REGION_BEGIN:
      // Closed before inRegion_ changes, so that an unfinished paragraph lands where its text
      // began.
      if (!current_.runs.empty()) EndParagraph();
      inRegion_ = true;
      regionKind_ = VW_REGION_HEADER;
      break;
    case VW_BREAK_REGION_END:
      if (!current_.runs.empty()) EndParagraph();
      inRegion_ = false;
      break;
    default:
      break;
  }
}

// Turns twips into inches measured from the edges of the text area. With areaLeft 1440, a
// paragraph margin of 2160 and a left indent of 720 give (720 + 720) / 1440 = 1 inch.
void DocumentBuilder::PlayParagraph(librevenge::RVNGTextInterface& document, const Paragraph& p,
                                    std::int32_t areaLeft, std::int32_t areaRight) const {
  librevenge::RVNGPropertyList props;
  const std::int32_t shift = p.marginLeft - areaLeft;  // the paragraph's margin in the area
  props.insert("fo:margin-left", (shift + p.left) / kTwipsPerInch, librevenge::RVNG_INCH);
  if (areaRight > p.marginRight) {
    props.insert("fo:margin-right", (areaRight - p.marginRight) / kTwipsPerInch,
                 librevenge::RVNG_INCH);
  }
  // Relative to the left indent: first 0 with left 720 gives -0.5 inch, a hanging first line.
  props.insert("fo:text-indent", (p.first - p.left) / kTwipsPerInch, librevenge::RVNG_INCH);
  props.insert("fo:text-align", p.align == VW_ALIGN_RIGHT    ? "end"
                                : p.align == VW_ALIGN_CENTER ? "center"
                                : p.align == kAlignJustify   ? "justify"
                                                             : "left");
  // 240 is single spacing, so 480 gives 2.0, which is 200 percent; zero or less falls back to
  // single.
  props.insert("fo:line-height", p.spacing > 0 ? p.spacing / 240.0 : 1.0, librevenge::RVNG_PERCENT);
  if (p.breakBefore) props.insert("fo:break-before", "page");
  librevenge::RVNGPropertyListVector stops;
  for (const TabStopRecord& stop : p.tabs) {
    // Stops count from the same origin as the margins, not from the paragraph's indent: 2160 with
    // areaLeft 1440 becomes 0.5 inch.
    std::int32_t position = stop.position - areaLeft;
    if (position < 0) continue;  // left of the margin: no place to stop
    librevenge::RVNGPropertyList tab;
    tab.insert("style:position", position / kTwipsPerInch, librevenge::RVNG_INCH);
    if (stop.kind == 4) {
      tab.insert("style:type", "char");
      tab.insert("style:char", ".");
    } else {
      tab.insert("style:type", "left");
    }
    stops.append(tab);
  }
  if (stops.count() > 0) props.insert("style:tab-stops", stops);
  document.openParagraph(props);
  for (const Run& run : p.runs) {
    if (run.note) {
      document.openComment(librevenge::RVNGPropertyList());
      document.openParagraph(librevenge::RVNGPropertyList());
      document.openSpan(librevenge::RVNGPropertyList());
      document.insertText(librevenge::RVNGString(run.text.c_str()));
      document.closeSpan();
      document.closeParagraph();
      document.closeComment();
      continue;
    }
    librevenge::RVNGPropertyList span;
    if (run.attrs & kBold) span.insert("fo:font-weight", "bold");
    if (run.attrs & kItalic) span.insert("fo:font-style", "italic");
    if (run.attrs & kUnderline) {
      span.insert("style:text-underline-type", "single");
      span.insert("style:text-underline-style", "solid");
    }
    if (run.attrs & kSuper) {
      span.insert("style:text-position", "super 58%");
    } else if (run.attrs & kSub) {
      span.insert("style:text-position", "sub 58%");
    }
    document.openSpan(span);
    std::size_t start = 0;
    // librevenge takes a tab as a call of its own, so the text is cut at each one. After a final
    // tab, start equals the size; nothing is left to insert and the loop ends.
    while (start <= run.text.size()) {
      std::size_t tab = run.text.find('\t', start);
      std::size_t end = tab == std::string::npos ? run.text.size() : tab;
      if (end > start)
        document.insertText(librevenge::RVNGString(run.text.substr(start, end - start).c_str()));
      if (tab == std::string::npos) break;
      document.insertTab();
      start = tab + 1;
    }
    document.closeSpan();
  }
  document.closeParagraph();
}

bool DocumentBuilder::Play(librevenge::RVNGTextInterface& document, const std::string& title,
                           const std::string& language, bool (*stopped)()) {
  if (!current_.runs.empty()) {
    inRegion_ = false;
    EndParagraph();
  }
  librevenge::RVNGPropertyList metadata;
  if (!title.empty()) metadata.insert("dc:title", title.c_str());
  if (!typeName_.empty()) {
    metadata.insert("dc:description", ("Original format: " + typeName_).c_str());
  }
  if (!modified_.empty()) metadata.insert("dc:date", modified_.c_str());
  metadata.insert("dc:language", language.empty() ? "und" : language.c_str());
  metadata.insert("meta:generator", "pfsconv " PFSCONV_VERSION);
  document.setDocumentMetaData(metadata);
  document.startDocument(librevenge::RVNGPropertyList());

  // The text area: every paragraph's margins, and the tab stops beyond them.
  std::int32_t areaLeft = marginLeft_;
  std::int32_t areaRight = marginRight_;
  bool any = false;
  std::vector<const Paragraph*> all(looks_);  // each look of the body once
  for (const auto* part : {&header_, &footer_}) {
    for (const Paragraph& p : *part) all.push_back(&p);
  }
  for (const Paragraph* p : all) {
    areaLeft = any ? std::min(areaLeft, p->marginLeft) : p->marginLeft;
    areaRight = any ? std::max(areaRight, p->marginRight) : p->marginRight;
    any = true;
    for (const TabStopRecord& stop : p->tabs) areaRight = std::max(areaRight, stop.position);
  }
  areaLeft = std::max(0, areaLeft);
  areaRight = std::max(areaLeft, areaRight);
  const double left = areaLeft / kTwipsPerInch;
  const double right = areaRight / kTwipsPerInch;
  // The widest line with the left margin's width beside it on the right.
  const double needed = right + left;
  double width = paperWidth_, height = paperHeight_;
  // Margins of 1440 and 10800 need 7.5 + 1 = 8.5 inches and fit upright 8.5 by 11 paper. With
  // 12960 on the right, 9 + 1 = 10 turns it to 11 by 8.5, and a need of 13 would make it 13 by
  // 8.5.
  if (needed > width) {
    width = std::max(needed, paperHeight_);
    height = paperWidth_;
  }
  librevenge::RVNGPropertyList page;
  page.insert("fo:page-width", width, librevenge::RVNG_INCH);
  page.insert("fo:page-height", height, librevenge::RVNG_INCH);
  if (width > height) page.insert("style:print-orientation", "landscape");
  page.insert("fo:margin-top", 1.0, librevenge::RVNG_INCH);
  page.insert("fo:margin-bottom", 1.0, librevenge::RVNG_INCH);
  page.insert("fo:margin-left", left, librevenge::RVNG_INCH);
  // At least as wide as the left margin, since width is never below needed here.
  page.insert("fo:margin-right", width - right, librevenge::RVNG_INCH);
  document.openPageSpan(page);
  librevenge::RVNGPropertyList occurrence;
  occurrence.insert("librevenge:occurrence", "all");
  if (!header_.empty()) {
    document.openHeader(occurrence);
    for (const Paragraph& p : header_) PlayParagraph(document, p, areaLeft, areaRight);
    document.closeHeader();
  }
  if (!footer_.empty()) {
    document.openFooter(occurrence);
    for (const Paragraph& p : footer_) PlayParagraph(document, p, areaLeft, areaRight);
    document.closeFooter();
  }
  for (const Kept& kept : body_) {
    if (stopped != nullptr && stopped()) return false;
    PlayParagraph(document, Expand(kept), areaLeft, areaRight);
  }
  // A page style reaches ODF through the first paragraph: an empty body
  // still needs one for its header and footer to show.
  if (body_.empty()) {
    Paragraph empty;
    empty.marginLeft = areaLeft;
    empty.marginRight = areaRight;
    PlayParagraph(document, empty, areaLeft, areaRight);
  }
  document.closePageSpan();
  document.endDocument();
  return true;
}

}  // namespace pfsconv
