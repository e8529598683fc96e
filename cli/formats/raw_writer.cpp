// The raw log's lines.
#include "formats/raw_writer.h"

#include "formats/measure.h"

namespace pfsconv {
namespace {

// Turns a document's calls into an indented text log. Begin, Region, Paragraph and End put out
// their lines through Line, which keeps the depth and appends to log_; Region and Paragraph share
// Play for the paragraphs themselves. Begin opens the document and page span that End closes, so
// the indents fit only in that order. Once StreamTo has been given a stream, Line passes on each
// full block; what is left after End needs one more StreamTo.
constexpr std::size_t kBlock = 1 << 16;

// Properties in their names' order, ", " between them.
void Property(std::string& out, std::string_view name, std::string_view value) {
  // The comma depends on the buffer being empty, so a list's first property needs a cleared
  // buffer. Nothing sorts here: the names' order is the order of the calls.
  if (!out.empty()) out += ", ";
  out += name;
  out += ": ";
  out += value;
}

}  // namespace

void RawWriter::Line(std::string_view call, std::string_view arguments, std::string_view more) {
  // An element's calls sit two spaces further in than its open and close.
  const bool closes = call.starts_with("close") || call.starts_with("end");
  const bool opens = call.starts_with("open") || call.starts_with("start");
  // A close steps back before its indent is written and an open steps in after, so the pair lines
  // up: openPageSpan, inside startDocument, gets two spaces, its paragraphs four, closePageSpan
  // two again. Without the check an unmatched close would make the depth negative, and the cast a
  // huge count.
  if (closes && depth_ > 0) --depth_;
  log_.append(static_cast<std::size_t>(depth_) * 2, ' ');
  log_ += call;
  log_ += '(';
  log_ += arguments;
  log_ += more;
  log_ += ")\n";
  if (opens) ++depth_;
  if (out_ != nullptr && log_.size() >= kBlock) StreamTo(*out_);
}

void RawWriter::StreamTo(std::ostream& out) {
  out_ = &out;
  out.write(log_.data(), static_cast<std::streamsize>(log_.size()));
  log_.clear();
}

void RawWriter::Begin(const DocumentInfo& info, const PageLayout& page) {
  std::string& p = props_;
  p.clear();
  if (!info.date.empty()) Property(p, "dc:date", info.date);
  if (!info.description.empty()) Property(p, "dc:description", info.description);
  Property(p, "dc:language", info.language);
  if (!info.title.empty()) Property(p, "dc:title", info.title);
  Property(p, "meta:generator", info.generator);
  Line("setDocumentMetaData", p);
  Line("startDocument");
  p.clear();
  Property(p, "fo:margin-bottom", Inches(page.marginBottom));
  Property(p, "fo:margin-left", Inches(page.marginLeft));
  Property(p, "fo:margin-right", Inches(page.marginRight));
  Property(p, "fo:margin-top", Inches(page.marginTop));
  Property(p, "fo:page-height", Inches(page.height));
  Property(p, "fo:page-width", Inches(page.width));
  if (page.landscape()) Property(p, "style:print-orientation", "landscape");
  Line("openPageSpan", p);
}

void RawWriter::Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) {
  const bool footer = kind == RegionKind::kFooter;
  Line(footer ? "openFooter" : "openHeader", "librevenge:occurrence: all");
  for (const RegionParagraph& p : paragraphs) Play(p.format, false, p.runs);
  Line(footer ? "closeFooter" : "closeHeader");
}

void RawWriter::Paragraph(const ParagraphFormat& format, bool breakBefore,
                          std::span<const Run> runs) {
  Play(format, breakBefore, runs);
}

void RawWriter::End() {
  Line("closePageSpan");
  Line("endDocument");
}

void RawWriter::Play(const ParagraphFormat& f, bool breakBefore, std::span<const Run> runs) {
  std::string& p = props_;
  p.clear();
  if (breakBefore) Property(p, "fo:break-before", "page");
  Property(p, "fo:line-height", Points(f.linePitch()));
  Property(p, "fo:margin-left", Inches(InchesOf(f.marginLeft)));
  if (f.marginRight > 0) Property(p, "fo:margin-right", Inches(InchesOf(f.marginRight)));
  Property(p, "fo:text-align",
           f.align == Align::kRight     ? "end"
           : f.align == Align::kCenter  ? "center"
           : f.align == Align::kJustify ? "justify"
                                        : "left");
  Property(p, "fo:text-indent", Inches(InchesOf(f.indent)));
  if (!f.tabs->empty()) {
    std::string stops;
    for (const TabStop& stop : *f.tabs) {
      // The first stop opens with a bare bracket, later ones with a comma too, so two stops end up
      // as "((...), (...))" once the outer brackets are added.
      stops += stops.empty() ? "(" : ", (";
      if (stop.decimal) stops += "style:char: ., ";
      stops += "style:position: " + Inches(InchesOf(stop.position));
      stops += stop.decimal ? ", style:type: char)" : ", style:type: left)";
    }
    Property(p, "style:tab-stops", "(" + stops + ")");
  }
  Line("openParagraph", p);
  for (const Run& run : runs) {
    // A note's text goes out in one piece, its tabs not split off and its attributes not logged.
    if (run.note) {
      Line("openComment");
      Line("openParagraph");
      Line("openSpan");
      Text(run.text);
      Line("closeSpan");
      Line("closeParagraph");
      Line("closeComment");
      continue;
    }
    p.clear();
    if (run.attrs & kItalic) Property(p, "fo:font-style", "italic");
    if (run.attrs & kBold) Property(p, "fo:font-weight", "bold");
    if (run.attrs & kSuper) {
      Property(p, "style:text-position", "super 58%");
    } else if (run.attrs & kSub) {
      Property(p, "style:text-position", "sub 58%");
    }
    if (run.attrs & kUnderline) {
      Property(p, "style:text-underline-style", "solid");
      Property(p, "style:text-underline-type", "single");
    }
    Line("openSpan", p);
    std::string_view text = run.text;
    for (;;) {
      const std::size_t tab = text.find('\t');
      // "a\tb" logs a, a tab, then b: with no tab left, substr takes the whole rest. Empty pieces
      // are skipped, so a leading tab or an empty run logs no insertText.
      if (tab != 0 && !text.empty()) Text(text.substr(0, tab));
      if (tab == std::string_view::npos) break;
      Line("insertTab");
      text.remove_prefix(tab + 1);
    }
    Line("closeSpan");
  }
  Line("closeParagraph");
}

}  // namespace pfsconv
