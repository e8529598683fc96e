// The TextDocument as librevenge's calls and property lists.
#include "rvng/rvng_bridge.h"

namespace pfsconv {

// Turns a document's beginning, regions, paragraphs and end into calls on a librevenge text
// interface. Begin opens the page span that End closes, so regions and paragraphs belong between
// them. Both go through Play, which takes paragraph properties from a small cache and span
// properties from a table built here, one entry per attribute combination. The target is held by
// reference and must outlive the bridge.
RvngBridge::RvngBridge(librevenge::RVNGTextInterface& target) : target_(target) {
  for (unsigned attrs = 0; attrs < kAttributeSets; ++attrs) {
    librevenge::RVNGPropertyList& span = spans_[attrs];
    if (attrs & kBold) span.insert("fo:font-weight", "bold");
    if (attrs & kItalic) span.insert("fo:font-style", "italic");
    if (attrs & kUnderline) {
      span.insert("style:text-underline-type", "single");
      span.insert("style:text-underline-style", "solid");
    }
    // Both script bits share one property, so superscript wins where both are set.
    if (attrs & kSuper) {
      span.insert("style:text-position", "super 58%");
    } else if (attrs & kSub) {
      span.insert("style:text-position", "sub 58%");
    }
  }
}

void RvngBridge::Begin(const DocumentInfo& info, const PageLayout& page) {
  librevenge::RVNGPropertyList metadata;
  if (!info.title.empty()) metadata.insert("dc:title", info.title.c_str());
  if (!info.description.empty()) metadata.insert("dc:description", info.description.c_str());
  if (!info.date.empty()) metadata.insert("dc:date", info.date.c_str());
  metadata.insert("dc:language", info.language.c_str());
  metadata.insert("meta:generator", info.generator.c_str());
  target_.setDocumentMetaData(metadata);
  target_.startDocument(librevenge::RVNGPropertyList());
  librevenge::RVNGPropertyList props;
  props.insert("fo:page-width", page.width, librevenge::RVNG_INCH);
  props.insert("fo:page-height", page.height, librevenge::RVNG_INCH);
  if (page.landscape()) props.insert("style:print-orientation", "landscape");
  props.insert("fo:margin-top", page.marginTop, librevenge::RVNG_INCH);
  props.insert("fo:margin-bottom", page.marginBottom, librevenge::RVNG_INCH);
  props.insert("fo:margin-left", page.marginLeft, librevenge::RVNG_INCH);
  props.insert("fo:margin-right", page.marginRight, librevenge::RVNG_INCH);
  target_.openPageSpan(props);
}

void RvngBridge::Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) {
  librevenge::RVNGPropertyList occurrence;
  occurrence.insert("librevenge:occurrence", "all");
  const bool footer = kind == RegionKind::kFooter;
  if (footer) {
    target_.openFooter(occurrence);
  } else {
    target_.openHeader(occurrence);
  }
  // Paragraphs of a header or footer never ask for a page break.
  for (const RegionParagraph& p : paragraphs) Play(p.format, false, p.runs);
  if (footer) {
    target_.closeFooter();
  } else {
    target_.closeHeader();
  }
}

void RvngBridge::Paragraph(const ParagraphFormat& format, bool breakBefore,
                           std::span<const Run> runs) {
  Play(format, breakBefore, runs);
}

void RvngBridge::End() {
  target_.closePageSpan();
  target_.endDocument();
}

// Builds the property list of a format, or returns the one cached for its id, so an id must stand
// for the same format throughout. The reference points into the cache and holds only until another
// key takes its slot.
const librevenge::RVNGPropertyList& RvngBridge::PropertiesOf(const ParagraphFormat& f,
                                                             bool breakBefore) {
  // The break flag is part of the key: format 5 with a break has key 11, and format 37 with a
  // break has key 75, which falls in the same slot, 75 % 64 = 11, and replaces it.
  const std::uint32_t id = f.id * 2 + (breakBefore ? 1 : 0);
  Cached& c = cached_[id % kCached];
  // Key 0 also marks an unused slot, so format 0 without a break is rebuilt each time.
  if (c.id == id && id != 0) return c.props;
  c.id = id;
  librevenge::RVNGPropertyList& props = c.props;
  // The slot may still hold another format's optional entries, such as a right margin or a page
  // break.
  props.clear();
  props.insert("fo:margin-left", InchesOf(f.marginLeft), librevenge::RVNG_INCH);
  if (f.marginRight > 0) {
    props.insert("fo:margin-right", InchesOf(f.marginRight), librevenge::RVNG_INCH);
  }
  props.insert("fo:text-indent", InchesOf(f.indent), librevenge::RVNG_INCH);
  props.insert("fo:text-align", f.align == Align::kRight     ? "end"
                                : f.align == Align::kCenter  ? "center"
                                : f.align == Align::kJustify ? "justify"
                                                             : "left");
  props.insert("fo:line-height", f.linePitch(), librevenge::RVNG_POINT);
  if (breakBefore) props.insert("fo:break-before", "page");
  librevenge::RVNGPropertyListVector stops;
  for (const TabStop& stop : *f.tabs) {
    librevenge::RVNGPropertyList tab;
    tab.insert("style:position", InchesOf(stop.position), librevenge::RVNG_INCH);
    if (stop.decimal) {
      tab.insert("style:type", "char");
      tab.insert("style:char", ".");
    } else {
      tab.insert("style:type", "left");
    }
    stops.append(tab);
  }
  if (stops.count() > 0) props.insert("style:tab-stops", stops);
  return props;
}

void RvngBridge::InsertText(std::string_view text) {
  // The view need not end in a terminator, so the text is copied first; c_str() then stops at any
  // zero byte within it.
  piece_.assign(text);
  text_.clear();
  text_.append(piece_.c_str());
  target_.insertText(text_);
}

void RvngBridge::Play(const ParagraphFormat& f, bool breakBefore, std::span<const Run> runs) {
  const librevenge::RVNGPropertyList& props = PropertiesOf(f, breakBefore);
  target_.openParagraph(props);
  for (const Run& run : runs) {
    // A note becomes a comment inside the open paragraph, with a paragraph and span of its own;
    // its attributes are ignored and its tabs are not split out.
    if (run.note) {
      target_.openComment(none_);
      target_.openParagraph(none_);
      target_.openSpan(none_);
      InsertText(run.text);
      target_.closeSpan();
      target_.closeParagraph();
      target_.closeComment();
      continue;
    }
    // The remainder keeps the index inside the span table whatever other bits are set.
    const unsigned attrs = run.attrs % kAttributeSets;
    target_.openSpan(spans_[attrs]);
    const std::size_t firstTab = run.text.find('\t');
    if (firstTab == std::string_view::npos) {
      if (!run.text.empty()) InsertText(run.text);
    } else {
      std::size_t start = 0;
      // Sends the text between tabs, with a tab call for each. For "a\t\tb" that is "a", tab, tab,
      // "b": the second tab finds end equal to start, so no empty text goes out, and the final
      // search finds nothing, sends the rest and leaves the loop.
      for (std::size_t tab = firstTab;; tab = run.text.find('\t', start)) {
        std::size_t end = tab == std::string_view::npos ? run.text.size() : tab;
        if (end > start) InsertText(run.text.substr(start, end - start));
        if (tab == std::string_view::npos) break;
        target_.insertTab();
        start = tab + 1;
      }
    }
    target_.closeSpan();
  }
  target_.closeParagraph();
}

}  // namespace pfsconv
