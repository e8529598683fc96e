// The HTML page: page and paragraph styles, spans, and tabs as widths.
#include "formats/html_generator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <span>
#include <string_view>

#include "formats/printed_page.h"
#include "formats/xml_writer.h"
#include "identify/utf8.h"

namespace pfsconv {
namespace {

constexpr double kPitch = 0.1;          // inches a character, at ten to the inch
constexpr double kSmallSize = 0.58;     // superscript and subscript, as the ODF output
constexpr double kLinePitch = 12;       // points, single spacing: six lines to the inch
constexpr double kDefaultTabGap = 0.5;  // default stops, every half inch
constexpr double kEpsilon = 1e-6;
constexpr size_t kBlock = 1 << 16;  // bytes handed to the stream at a time

// A number for CSS: up to four decimals, no trailing zeros.
void AppendNumber(std::string& out, double value) {
  char text[400];  // the widest double in fixed notation
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  if (error != std::errc()) return;
  // 12.5000 becomes 12.5, and 100.0000 loses its zeros and then its point; the point keeps the
  // zeros of the whole part from being stripped.
  char* last = end;
  while (last > text && last[-1] == '0') --last;
  if (last > text && last[-1] == '.') --last;
  // A tiny negative such as -0.00001 rounds to -0.0000 and is cut to -0, which is written as 0.
  if (last - text == 2 && text[0] == '-' && text[1] == '0') {
    out += '0';
    return;
  }
  out.append(text, last);
}

std::string Number(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

void AppendInches(std::string& out, double value) {
  AppendNumber(out, value);
  out += "in";
}

std::string Inches(double value) { return Number(value) + "in"; }

// The bytes that text carries as they are: ASCII, not markup, and no
// control character XML cannot hold.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = true;
  for (unsigned char c : {'&', '<', '>', '"', '\''}) plain[c] = false;
  for (unsigned char c : {'\t', '\n', '\r'}) plain[c] = true;
  return plain;
}();

// Text for an element's content, as EscapeXmlText makes it, appended; the
// number of characters (code points) it has.
size_t AppendEscaped(std::string& out, std::string_view text) {
  // Mostly there is nothing to look at: eight bytes are checked at a time
  // (none below 0x20 or from 0x80 up, none of the markup).
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  auto below = [](std::uint64_t x, unsigned n) { return (x - kOnes * n) & ~x & kHigh; };
  auto has = [](std::uint64_t x, unsigned char c) {
    const std::uint64_t v = x ^ (kOnes * c);
    return (v - kOnes) & ~v & kHigh;
  };
  const size_t size = text.size();
  size_t at = 0, plain = 0, characters = 0;  // plain: the start of the run not yet appended
  while (at < size) {
    for (; at + 8 <= size; at += 8) {
      std::uint64_t x;
      std::memcpy(&x, text.data() + at, sizeof x);
      if ((below(x, 0x20) | (x & kHigh) | has(x, '&') | has(x, '<') | has(x, '>') | has(x, '"') |
           has(x, '\'')) != 0) {
        break;
      }
      characters += 8;
    }
    for (; at < size && kPlain[static_cast<unsigned char>(text[at])]; ++at) ++characters;
    if (at == size) break;
    // One character to look at: kept when it is well-formed UTF-8 that XML
    // allows, else escaped or replaced.
    ++characters;
    if (const size_t kept = XmlCharacterAt(text, at); kept != 0 && (text[at] & 0x80) != 0) {
      at += kept;
      continue;
    }
    const size_t part = (text[at] & 0x80) != 0 ? Utf8StepAt(text, at).size : 1;
    out.append(text, plain, at - plain);
    out += EscapeXmlText(text.substr(at, part));
    at += part;
    plain = at;
  }
  out.append(text, plain, std::string_view::npos);
  return characters;
}

// The rows a header's or footer's paragraphs take on the printed page.
size_t RowsOf(const PageLayout& page, std::span<const RegionParagraph> paragraphs) {
  struct FirstPage : PrintedPages {
    size_t rows = 0;
    void Page(std::span<const PrintedLine> page_rows) override {
      if (rows == 0) rows = page_rows.size();
    }
  } pages;
  const std::unique_ptr<TextDocument> layout = MakePageLayout(pages);
  layout->Begin({}, page);
  layout->Region(RegionKind::kHeader, paragraphs);
  layout->End();
  return pages.rows > 0 ? pages.rows - 1 : 0;  // the page is the header and a blank row
}

}  // namespace

const HtmlTextGenerator::ParagraphStyle& HtmlTextGenerator::StyleOf(const ParagraphFormat& f,
                                                                    bool breakBefore) {
  const std::uint32_t key = f.id * 2 + (breakBefore ? 1 : 0);
  ParagraphStyle& style = knownParagraphs_[key % kKnown];
  if (style.key == key && key != 0) return style;
  style.key = key;
  std::string& out = style.opening;
  out = "<p style=\"";
  const size_t start = out.size();
  auto add = [&out, start](std::string_view declaration) {
    if (out.size() > start) out += ';';
    out += declaration;
  };
  style.left = InchesOf(f.marginLeft);
  const double indent = InchesOf(f.indent);
  style.first = style.left + indent;
  if (std::fabs(style.left) > kEpsilon) {
    add("margin-left:");
    AppendInches(out, style.left);
  }
  if (f.marginRight > 0 && std::fabs(InchesOf(f.marginRight)) > kEpsilon) {
    add("margin-right:");
    AppendInches(out, InchesOf(f.marginRight));
  }
  if (std::fabs(indent) > kEpsilon) {
    add("text-indent:");
    AppendInches(out, indent);
  }
  if (f.align == Align::kRight) add("text-align:right");
  if (f.align == Align::kCenter) add("text-align:center");
  if (f.align == Align::kJustify) add("text-align:justify");
  add("line-height:");
  AppendNumber(out, f.linePitch());
  out += "pt";
  if (breakBefore) add("break-before:page");
  out += "\">";

  std::vector<TabStop>& stops = style.stops;
  stops.clear();
  for (const pfsconv::TabStop& stop : *f.tabs) {
    stops.push_back({InchesOf(stop.position), stop.decimal});
  }
  auto before = [](const TabStop& a, const TabStop& b) { return a.position < b.position; };
  // Stops mostly come in order already; two at one place are left to the sort.
  auto out_of_order = [&before](const TabStop& a, const TabStop& b) { return !before(a, b); };
  if (std::adjacent_find(stops.begin(), stops.end(), out_of_order) != stops.end()) {
    std::sort(stops.begin(), stops.end(), before);
  }
  return style;
}

// Also the way html_ is emptied later on. The stream is kept by pointer, so it must outlive the
// writing, to the end of endDocument.
void HtmlTextGenerator::StreamTo(std::ostream& out) {
  out_ = &out;
  out.write(html_.data(), static_cast<std::streamsize>(html_.size()));
  html_.clear();
}

void HtmlTextGenerator::PassOn() {
  if (out_ == nullptr) return;
  if (!headWritten_ && main_.size() >= kBlock) WriteHead();
  if (html_.size() >= kBlock) StreamTo(*out_);
}

void HtmlTextGenerator::Begin(const DocumentInfo& info, const PageLayout& page) {
  info_ = info;
  page_ = page;
  for (unsigned attrs = 0; attrs < kAttributeSets; ++attrs) {
    SpanStyle& span = spans_[attrs];
    const bool super = (attrs & kSuper) != 0, sub = !super && (attrs & kSub) != 0;
    for (auto [on, tag] :
         {std::pair{(attrs & kBold) != 0, "b"}, std::pair{(attrs & kItalic) != 0, "i"},
          std::pair{(attrs & kUnderline) != 0, "u"}, std::pair{super, "sup"},
          std::pair{sub, "sub"}}) {
      if (!on) continue;
      span.opening += std::string("<") + tag + ">";
      span.closing.insert(0, std::string("</") + tag + ">");
    }
    span.small = super || sub;
  }
}

// Everything before the text: the head, the header, and the text held so far.
void HtmlTextGenerator::WriteHead() {
  const double text_width = std::max(page_.width - page_.marginLeft - page_.marginRight, 1.0);
  std::string& h = html_;
  const std::string& language = info_.language;
  h += "<!DOCTYPE html>\n<html" +
       (language.empty() ? std::string() : " lang=\"" + EscapeXmlAttribute(language) + "\"") +
       ">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<title>" + EscapeXmlText(info_.title.empty() ? "Document" : info_.title) + "</title>\n";
  for (const auto& [name, value] :
       {std::pair{"generator", &info_.generator}, std::pair{"description", &info_.description},
        std::pair{"dcterms.date", &info_.date}}) {
    if (!value->empty()) {
      h += "<meta name=\"" + std::string(name) + "\" content=\"" + EscapeXmlAttribute(*value) +
           "\">\n";
    }
  }
  h += "<style>\n";
  h += "@page { size: " + Inches(page_.width) + " " + Inches(page_.height) +
       "; margin: " + Inches(page_.marginTop) + " " + Inches(page_.marginRight) + " " +
       Inches(page_.marginBottom) + " " + Inches(page_.marginLeft) + "; }\n";
  h += "body { max-width: " + Inches(text_width) +
       "; margin: 0 auto; padding: " + Inches(page_.marginTop) + " 1em " +
       Inches(page_.marginBottom) + "; font: " + Number(kFontSizePoints) + "pt/" +
       Number(kLinePitch) + "pt " + std::string(face_.css) + "; }\n";
  h += "@media print { body { max-width: none; margin: 0; padding: 0; } }\n";
  // On screen a page break shows as a rule.
  h += "@media screen { p[style*=\"break-before:page\"] { border-top: 1px dashed #999; "
       "margin-top: 1.2em; padding-top: 1.2em; } }\n";
  h += "p { margin: 0; white-space: pre-wrap; }\n";
  h += "header { margin-bottom: " + Number(kLinePitch) +
       "pt; } footer { margin-top: " + Number(kLinePitch) + "pt; }\n";
  // Printed, the header and footer stand fixed at the top and the foot of
  // the text area, which repeats them on every page.
  h += "@media print { header, footer { position: fixed; left: 0; right: 0; margin: 0; } "
       "header { top: 0; } footer { bottom: 0; } }\n";
  printRoom_ = PrintRoom();
  h += printRoom_;
  h += ".tab { display: inline-block; white-space: pre; }\n";
  h += "mark.note { background: #fff3b0; }\n";
  h += "sup, sub { font-size: " + Number(kSmallSize * 100) + "%; line-height: 0; }\n";
  h += "</style>\n</head>\n<body>\n";
  WriteHeader();
  h += "<main>\n";
  h += main_;
  std::string().swap(main_);
  headWritten_ = true;
  if (region_ == &main_) region_ = &html_;
}

// Printed, the text keeps clear of the fixed header and footer on every
// page: the padding of its block, repeated on each page's piece of it, is
// the regions' rows and a blank row each, as on the printed page.
std::string HtmlTextGenerator::PrintRoom() const {
  if (headerRows_ == 0 && footerRows_ == 0) return {};
  auto room = [](size_t rows) {
    return rows == 0 ? std::string("0") : Number(kLinePitch * static_cast<double>(rows + 1)) + "pt";
  };
  return "@media print { main { padding: " + room(headerRows_) + " 0 " + room(footerRows_) +
         "; box-decoration-break: clone; } }\n";
}

// The header; one that comes only after the text has started goes out at
// the end, and the screen shows it on top.
void HtmlTextGenerator::WriteHeader() {
  if (header_.empty()) return;
  html_ += "<header>\n";
  html_ += header_;
  html_ += "</header>\n";
  header_.clear();
}

void HtmlTextGenerator::End() {
  if (!headWritten_) WriteHead();
  html_ += "</main>\n";
  const bool late_header = !header_.empty();
  WriteHeader();
  if (!footer_.empty()) html_ += "<footer>\n" + footer_ + "</footer>\n";
  // Regions that came after the head was written change its rules here.
  if (std::string room = PrintRoom(); room != printRoom_ || late_header) {
    html_ += "<style>\n" + room;
    if (late_header) {
      html_ +=
          "@media screen { body { display: flex; flex-direction: column; } "
          "header { order: -1; } }\n";
    }
    html_ += "</style>\n";
  }
  html_ += "</body>\n</html>\n";
  if (out_ != nullptr) StreamTo(*out_);
}

void HtmlTextGenerator::Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) {
  region_ = kind == RegionKind::kFooter ? &footer_ : &header_;
  for (const RegionParagraph& p : paragraphs) Play(p.format, false, p.runs);
  region_ = body();
  (kind == RegionKind::kFooter ? footerRows_ : headerRows_) = RowsOf(page_, paragraphs);
}

void HtmlTextGenerator::Paragraph(const ParagraphFormat& format, bool breakBefore,
                                  std::span<const Run> runs) {
  Play(format, breakBefore, runs);
}

void HtmlTextGenerator::Play(const ParagraphFormat& format, bool breakBefore,
                             std::span<const Run> runs) {
  const ParagraphStyle& style = StyleOf(format, breakBefore);
  paragraphEmpty_ = true;
  // Written straight into its region, where it stays.
  paragraph_ = region_;
  *paragraph_ += style.opening;
  left_ = style.left;
  x_ = style.first;
  stops_ = &style.stops;
  pending_.reset();
  closing_.clear();
  small_ = false;
  for (const Run& run : runs) {
    if (run.note) {
      // A note in the text: a marked span where it stands.
      CloseSpan();
      *paragraph_ += "<mark class=\"note\">";
      paragraphEmpty_ = false;
      OpenSpan(none_);
      Text(run.text);
      CloseSpan();
      *paragraph_ += "</mark>";
      continue;
    }
    OpenSpan(spans_[run.attrs % kAttributeSets]);
    // The text's pieces and tabs one by one.
    std::string_view text = run.text;
    for (;;) {
      const size_t tab = text.find('\t');
      if (tab != 0 && !text.empty()) Text(text.substr(0, tab));
      if (tab == std::string_view::npos) break;
      Tab();
      text.remove_prefix(tab + 1);
    }
    CloseSpan();
  }
  CloseSpan();
  ResolveTab();
  if (paragraphEmpty_) *paragraph_ += "<br>";  // keeps a blank line's height
  *paragraph_ += "</p>\n";
  PassOn();
}

void HtmlTextGenerator::OpenSpan(const SpanStyle& style) {
  CloseSpan();
  *paragraph_ += style.opening;
  closing_ = style.closing;
  small_ = style.small;
}

void HtmlTextGenerator::CloseSpan() {
  *paragraph_ += closing_;
  closing_.clear();
  small_ = false;
}

void HtmlTextGenerator::Text(std::string_view run) {
  const double char_width = small_ ? kPitch * kSmallSize : kPitch;
  if (pending_ && !pending_->decimal_seen) {
    // Up to the decimal character the text counts for the alignment.
    size_t decimal = pending_->stop.decimal ? run.find('.') : std::string_view::npos;
    double before = CodePoints(run.substr(0, decimal)) * char_width;
    pending_->before_decimal += before;
    pending_->text += before;
    pending_->decimal_seen = decimal != std::string_view::npos;
  }
  const size_t characters = AppendEscaped(*paragraph_, run);
  paragraphEmpty_ = false;
  x_ += characters * char_width;
}

HtmlTextGenerator::TabStop HtmlTextGenerator::NextStop(double x) const {
  for (const TabStop& stop : *stops_) {
    // The margin for rounding keeps a position already at a stop from finding the same stop again.
    if (stop.position > x + kEpsilon) return stop;
  }
  TabStop stop;
  // From 1.2 the next default stop is 1.5, and from 1.5 it is 2; the floor also serves positions
  // left of zero, where -0.25 leads to 0.
  stop.position = (std::floor((x + kEpsilon) / kDefaultTabGap) + 1) * kDefaultTabGap;
  return stop;
}

void HtmlTextGenerator::Tab() {
  ResolveTab();
  paragraphEmpty_ = false;
  TabStop stop = NextStop(x_);
  if (!stop.decimal) {
    EmitTab(paragraph_->size(), stop.position - x_);
    x_ = stop.position;
    return;
  }
  PendingTab pending;
  pending.at = paragraph_->size();
  pending.start = x_;
  pending.stop = stop;
  pending_ = pending;
}

void HtmlTextGenerator::ResolveTab() {
  if (!pending_) return;
  const PendingTab& tab = *pending_;
  // Aligned on the point; without one, on the text's end.
  const double aligned = tab.decimal_seen ? tab.before_decimal : tab.text;
  double width = std::max(tab.stop.position - tab.start - aligned, 0.0);
  EmitTab(tab.at, width);
  x_ += width;
  pending_.reset();
}

void HtmlTextGenerator::EmitTab(size_t at, double width) {
  static constexpr std::string_view kOpen = "<span class=\"tab\" style=\"width:";
  static constexpr std::string_view kClose = "in\">\t</span>";
  const size_t end = paragraph_->size();
  *paragraph_ += kOpen;
  AppendNumber(*paragraph_, std::max(width, 0.0));
  *paragraph_ += kClose;
  // A tab that waited for its text goes before it.
  if (at < end) std::rotate(paragraph_->begin() + at, paragraph_->begin() + end, paragraph_->end());
}

}  // namespace pfsconv
