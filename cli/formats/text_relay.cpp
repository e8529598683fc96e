// The call recorder and the relay that puts header and footer in reading order.
#include "formats/text_relay.h"

#include <algorithm>
#include <cmath>

namespace pfsconv {

// Rewrites a stream of document calls on its way to a generator. A recorder stores calls and plays
// them back in order, and one relay uses it to hold a footer until its page span or the document
// closes, while turning comments into bracketed text. The other relay queues the text, spans and
// tabs of a paragraph and sends them when the paragraph closes, because the width of a tab can
// depend on the text after it. Both relays pass properties with their id to a target that
// implements KnownProperties, and otherwise use the plain calls.
void CallRecorder::Replay(librevenge::RVNGTextInterface& to) const {
  for (const auto& call : calls_) call(to);
}

// Before startDocument the list is only stored, so a second early call replaces the first.
void ReadingOrderRelay::setDocumentMetaData(const librevenge::RVNGPropertyList& props) {
  if (started_) {
    target().setDocumentMetaData(props);
  } else {
    metadata_ = props;
  }
}

void ReadingOrderRelay::startDocument(const librevenge::RVNGPropertyList& props) {
  target().startDocument(props);
  started_ = true;
  target().setDocumentMetaData(metadata_);
}

void ReadingOrderRelay::closePageSpan() {
  // The footer goes out while the span is still open, then is cleared so that the next page or
  // endDocument does not repeat it.
  footer_.Replay(target());
  footer_.Clear();
  target().closePageSpan();
}

void ReadingOrderRelay::endDocument() {
  // A footer whose page span was never closed still belongs at the end.
  footer_.Replay(target());
  footer_.Clear();
  in_footer_ = false;
  target().endDocument();
}

void ReadingOrderRelay::openComment(const librevenge::RVNGPropertyList&) {
  in_comment_ = true;
  out().insertText("[");
}

void ReadingOrderRelay::closeComment() {
  out().insertText("]");
  in_comment_ = false;
}

void ReadingOrderRelay::openParagraph(const librevenge::RVNGPropertyList& props) {
  // The brackets stay in whatever paragraph is open around the comment, so the comment's own
  // paragraphs and spans are dropped.
  if (!in_comment_) out().openParagraph(props);
}

void ReadingOrderRelay::closeParagraph() {
  if (!in_comment_) out().closeParagraph();
}

void ReadingOrderRelay::openSpan(const librevenge::RVNGPropertyList& props) {
  if (!in_comment_) out().openSpan(props);
}

void ReadingOrderRelay::closeSpan() {
  if (!in_comment_) out().closeSpan();
}

void ReadingOrderRelay::openKnownParagraph(const librevenge::RVNGPropertyList& props,
                                           std::uint32_t id) {
  if (in_comment_) return;
  // The recorder has no calls that carry an id, so inside a footer the properties are recorded as
  // a plain paragraph.
  if (known_ != nullptr && !in_footer_) {
    known_->openKnownParagraph(props, id);
  } else {
    out().openParagraph(props);
  }
}

void ReadingOrderRelay::openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) {
  if (in_comment_) return;
  if (known_ != nullptr && !in_footer_) {
    known_->openKnownSpan(props, id);
  } else {
    out().openSpan(props);
  }
}

librevenge::RVNGTextInterface& ReadingOrderRelay::out() {
  if (in_footer_) return footer_;
  return target();
}

namespace {

constexpr double kInchColumns = 10;  // ten characters to the inch
constexpr double kDefaultStop = 5;   // every half inch
constexpr const char* kNoBreakSpace = "\xC2\xA0";

double Inches(const librevenge::RVNGPropertyList& props, const char* name) {
  const librevenge::RVNGProperty* p = props[name];
  return p == nullptr ? 0 : p->getDouble();
}

std::size_t CodePoints(const std::string& text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter
  // takes one column.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

void TabsAsSpacesRelay::openParagraph(const librevenge::RVNGPropertyList& props) {
  // Only the outermost paragraph opens at once and sets the stops; a nested one joins the queue to
  // keep its place among the waiting text.
  if (depth_++ > 0) {
    Keep(Call([props](librevenge::RVNGTextInterface& to) { to.openParagraph(props); }));
    return;
  }
  ReadStops(props);
  // 0 marks stops read from properties without an id, so a later paragraph with a nonzero id reads
  // its own.
  stops_id_ = 0;
  out().openParagraph(props);
}

void TabsAsSpacesRelay::openKnownParagraph(const librevenge::RVNGPropertyList& props,
                                           std::uint32_t id) {
  if (depth_ > 0 || known_ == nullptr) {
    openParagraph(props);
    return;
  }
  ++depth_;
  // Paragraphs in a row with the same id reuse the margins and stops already read.
  if (id != stops_id_) ReadStops(props);
  stops_id_ = id;
  known_->openKnownParagraph(props, id);
}

void TabsAsSpacesRelay::openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) {
  if (known_ == nullptr) {
    openSpan(props);
    return;
  }
  auto kept = known_spans_.find(id);
  // The first properties seen for an id are copied and kept. Map entries do not move when others
  // are added, so queued items can point at them.
  if (kept == known_spans_.end()) kept = known_spans_.emplace(id, props).first;
  Keep(KnownSpan{&kept->second, id});
}

void TabsAsSpacesRelay::ReadStops(const librevenge::RVNGPropertyList& props) {
  left_ = Inches(props, "fo:margin-left") * kInchColumns;
  // The indent is relative to the left margin: a margin of 0.5 and an indent of -0.25 inches give
  // a first line at column 2.5 and later lines at 5.
  start_ = left_ + Inches(props, "fo:text-indent") * kInchColumns;
  stops_.clear();
  if (const librevenge::RVNGPropertyListVector* tabs = props.child("style:tab-stops")) {
    for (unsigned long i = 0; i < tabs->count(); ++i) {
      const librevenge::RVNGPropertyList& tab = (*tabs)[i];
      const librevenge::RVNGProperty* type = tab["style:type"];
      std::string kind = type == nullptr ? "left" : type->getStr().cstr();
      const librevenge::RVNGProperty* decimal = tab["style:char"];
      stops_.push_back({Inches(tab, "style:position") * kInchColumns,
                        kind == "char"     ? 'd'
                        : kind == "right"  ? 'r'
                        : kind == "center" ? 'c'
                                           : 'l',
                        decimal == nullptr ? "." : decimal->getStr().cstr()});
    }
  }
  // Flush takes the first stop beyond the current column, which is the nearest only in sorted
  // order.
  std::sort(stops_.begin(), stops_.end(),
            [](const Stop& a, const Stop& b) { return a.column < b.column; });
}

void TabsAsSpacesRelay::closeParagraph() {
  if (depth_ > 1) {
    --depth_;
    Keep(Call([](librevenge::RVNGTextInterface& to) { to.closeParagraph(); }));
    return;
  }
  // The queue must be emptied before the target's paragraph closes, or its text would land
  // outside.
  Flush();
  depth_ = 0;
  out().closeParagraph();
}

void TabsAsSpacesRelay::Keep(Item item) {
  if (depth_ == 0) {  // outside a paragraph nothing waits
    items_.push_back(std::move(item));
    Flush();
    return;
  }
  items_.push_back(std::move(item));
}

void TabsAsSpacesRelay::openSpan(const librevenge::RVNGPropertyList& props) {
  Keep(Call([props](librevenge::RVNGTextInterface& to) { to.openSpan(props); }));
}
void TabsAsSpacesRelay::closeSpan() {
  Keep(Call([](librevenge::RVNGTextInterface& to) { to.closeSpan(); }));
}
void TabsAsSpacesRelay::openComment(const librevenge::RVNGPropertyList& props) {
  Keep(Call([props](librevenge::RVNGTextInterface& to) { to.openComment(props); }));
}
void TabsAsSpacesRelay::closeComment() {
  Keep(Call([](librevenge::RVNGTextInterface& to) { to.closeComment(); }));
}
void TabsAsSpacesRelay::insertText(const librevenge::RVNGString& text) {
  Keep(std::string(text.cstr()));
}
void TabsAsSpacesRelay::insertSpace() { Keep(std::string(" ")); }
void TabsAsSpacesRelay::insertTab() { Keep(Tab{}); }
void TabsAsSpacesRelay::insertLineBreak() { Keep(LineBreak{}); }

void TabsAsSpacesRelay::Flush() {
  double x = start_;
  bool afterSpace = true;  // at the start of a line
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    if (auto* call = std::get_if<Call>(&item)) {
      (*call)(out());
    } else if (auto* span = std::get_if<KnownSpan>(&item)) {
      known_->openKnownSpan(*span->props, span->id);
    } else if (std::holds_alternative<LineBreak>(item)) {
      out().insertLineBreak();
      x = left_;
      afterSpace = true;
    } else if (auto* text = std::get_if<std::string>(&item)) {
      std::string shown;
      for (char c : *text) {
        // The first space after other text stays an ordinary one, where a line can wrap, and those
        // that follow become no-break spaces. The flag outlives the item, so a run split between
        // two spans is handled as one.
        if (c == ' ' && afterSpace) {
          shown += kNoBreakSpace;
        } else {
          shown += c;
          afterSpace = c == ' ';
        }
      }
      x += static_cast<double>(CodePoints(*text));
      if (!shown.empty()) out().insertText(librevenge::RVNGString(shown.c_str()));
    } else {  // a tab
      // Default for a tab past the last set stop: from column 12 it goes to 15. The small margin
      // absorbs rounding, so text that ends exactly at 15 moves on to 20.
      Stop stop{(std::floor((x + 1e-6) / kDefaultStop) + 1) * kDefaultStop, 'l', "."};
      for (const Stop& s : stops_) {
        if (s.column > x + 1e-6) {
          stop = s;
          break;
        }
      }
      // The text the stop aligns: up to the next tab or line end.
      std::string after;
      // Span and comment calls in between are passed over, so text that changes format halfway is
      // still measured whole.
      for (std::size_t k = i + 1; k < items_.size(); ++k) {
        if (std::holds_alternative<Tab>(items_[k]) || std::holds_alternative<LineBreak>(items_[k]))
          break;
        if (auto* t = std::get_if<std::string>(&items_[k])) after += *t;
      }
      double aligned = 0;
      if (stop.type == 'r') aligned = static_cast<double>(CodePoints(after));
      if (stop.type == 'c') aligned = static_cast<double>(CodePoints(after)) / 2;
      if (stop.type == 'd') {
        // Without the decimal character the whole text is measured, and the stop acts like a right
        // one.
        std::size_t at = after.find(stop.decimal);
        aligned = static_cast<double>(CodePoints(after.substr(0, at)));
      }
      // For a right stop at 60, a tab at column 10 before "12.50" gives 60 - 10 - 5 = 45 spaces; a
      // decimal stop gives 48. Text too long for its stop still gets one space, so it never
      // touches what precedes the tab.
      long spaces = std::max(1L, std::lround(stop.column - x - aligned));
      std::string pad;
      for (long k = 0; k < spaces; ++k) pad += kNoBreakSpace;
      out().insertText(librevenge::RVNGString(pad.c_str()));
      x += static_cast<double>(spaces);
      afterSpace = false;
    }
  }
  items_.clear();
}

}  // namespace pfsconv
