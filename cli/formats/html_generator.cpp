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
#include <ostream>
#include <string_view>

#include "formats/xml_writer.h"
#include "identify/utf8.h"

namespace pfsconv {
namespace {

constexpr double kPitch = 0.1;          // inches a character, at ten to the inch
constexpr double kSmallSize = 0.58;     // superscript and subscript, as the ODF output
constexpr double kLineHeight = 1.2;     // single spacing, as a multiple of the font size
constexpr double kDefaultTabGap = 0.5;  // default stops, every half inch
constexpr double kEpsilon = 1e-6;
constexpr size_t kBlock = 1 << 16;  // bytes handed to the stream at a time

// A number for CSS: up to four decimals, no trailing zeros.
void AppendNumber(std::string& out, double value) {
  char text[400];  // the widest double in fixed notation
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  if (error != std::errc()) return;
  char* last = end;
  while (last > text && last[-1] == '0') --last;
  if (last > text && last[-1] == '.') --last;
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

// A length in inches, or nothing when it is absent or not a length.
std::optional<double> Length(const librevenge::RVNGProperty* property) {
  if (property == nullptr) return std::nullopt;
  switch (property->getUnit()) {
    case librevenge::RVNG_INCH:
    case librevenge::RVNG_GENERIC:
      return property->getDouble();
    case librevenge::RVNG_POINT:
      return property->getDouble() / 72;
    case librevenge::RVNG_TWIP:
      return property->getDouble() / 1440;
    default:
      return std::nullopt;
  }
}

std::optional<double> Length(const librevenge::RVNGPropertyList& props, const char* name) {
  return Length(props[name]);
}

std::string String(const librevenge::RVNGPropertyList& props, const char* name) {
  const librevenge::RVNGProperty* property = props[name];
  return property == nullptr ? std::string() : std::string(property->getStr().cstr());
}

// A string property is `value`, compared without copying it twice.
bool Is(const librevenge::RVNGProperty* property, std::string_view value) {
  return property != nullptr && property->getStr().cstr() == value;
}

size_t CodePoints(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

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

// The style read of known properties, read now if they are new.
template <typename Style>
const Style& Known(std::vector<Style>& known, const librevenge::RVNGPropertyList& props,
                   std::uint32_t id, void (*read)(const librevenge::RVNGPropertyList&, Style&)) {
  Style& style = known[id % known.size()];
  if (style.id != id) {
    read(props, style);
    style.id = id;
  }
  return style;
}

}  // namespace

HtmlTextGenerator::Look HtmlTextGenerator::ReadLook(
    const librevenge::RVNGPropertyList& props, const librevenge::RVNGPropertyListVector*& tabs) {
  Look look;
  tabs = nullptr;
  if (props.empty()) return look;
  librevenge::RVNGPropertyList::Iter i(props);
  for (i.rewind(); i.next();) {
    std::string_view key = i.key();
    const librevenge::RVNGProperty* property = i();
    if (key.starts_with("fo:margin-")) {
      key.remove_prefix(10);
      int side = key == "left"     ? 0
                 : key == "right"  ? 1
                 : key == "top"    ? 2
                 : key == "bottom" ? 3
                                   : -1;
      if (side >= 0) look.margins[side] = Length(property);
    } else if (key == "fo:text-indent") {
      look.indent = Length(property);
    } else if (key == "fo:text-align" && property != nullptr) {
      librevenge::RVNGString text = property->getStr();
      std::string_view align = text.cstr();
      look.align = align == "end" || align == "right"      ? 1
                   : align == "center"                     ? 2
                   : align == "justify" || align == "full" ? 3
                                                           : 0;
    } else if (key == "fo:line-height" && property != nullptr) {
      look.line_height_percent = property->getUnit() == librevenge::RVNG_PERCENT;
      look.line_height = look.line_height_percent ? property->getDouble() : Length(property);
    } else if (key == "fo:break-before") {
      look.page_break = Is(property, "page");
    } else if (key == "style:tab-stops") {
      tabs = i.child();
    }
  }
  return look;
}

// The paragraph's opening tag, with the CSS of its look.
void HtmlTextGenerator::AppendOpening(std::string& out, const Look& look) {
  const size_t start = out.size();
  out += "<p style=\"";
  const size_t style = out.size();
  auto add = [&out, style](std::string_view declaration) {
    if (out.size() > style) out += ';';
    out += declaration;
  };
  static constexpr const char* kMargins[] = {
      "margin-left:", "margin-right:", "margin-top:", "margin-bottom:"};
  for (int side = 0; side < 4; ++side) {
    if (auto value = look.margins[side]; value && std::fabs(*value) > kEpsilon) {
      add(kMargins[side]);
      AppendInches(out, *value);
    }
  }
  if (look.indent && std::fabs(*look.indent) > kEpsilon) {
    add("text-indent:");
    AppendInches(out, *look.indent);
  }
  static constexpr const char* kAligns[] = {nullptr, "text-align:right", "text-align:center",
                                            "text-align:justify"};
  if (look.align != 0) add(kAligns[look.align]);
  if (look.line_height) {
    add("line-height:");
    if (look.line_height_percent) {
      AppendNumber(out, kLineHeight * *look.line_height);
    } else {
      AppendInches(out, *look.line_height);
    }
  }
  if (look.page_break) add("break-before:page");
  if (out.size() == style) {
    out.resize(start);
    out += "<p>";
  } else {
    out += "\">";
  }
}

void HtmlTextGenerator::StreamTo(std::ostream& out) {
  out_ = &out;
  out.write(html_.data(), static_cast<std::streamsize>(html_.size()));
  html_.clear();
}

void HtmlTextGenerator::PassOn() {
  if (out_ == nullptr) return;
  if (!head_written_ && main_.size() >= kBlock) WriteHead();
  if (html_.size() >= kBlock) StreamTo(*out_);
}

void HtmlTextGenerator::setDocumentMetaData(const librevenge::RVNGPropertyList& props) {
  if (std::string title = String(props, "dc:title"); !title.empty()) title_ = title;
  for (const char* name : {"dc:description", "dc:date", "dc:language", "meta:generator"}) {
    if (std::string value = String(props, name); !value.empty()) metadata_[name] = value;
  }
}

void HtmlTextGenerator::startDocument(const librevenge::RVNGPropertyList&) {
  html_.clear();
  header_.clear();
  main_.clear();
  footer_.clear();
  head_written_ = false;
  region_ = &main_;
  page_seen_ = false;
}

void HtmlTextGenerator::openPageSpan(const librevenge::RVNGPropertyList& props) {
  // One page layout for the whole page: the first span's.
  if (page_seen_) return;
  page_seen_ = true;
  page_width_ = Length(props, "fo:page-width").value_or(page_width_);
  page_height_ = Length(props, "fo:page-height").value_or(page_height_);
  margin_top_ = Length(props, "fo:margin-top").value_or(margin_top_);
  margin_bottom_ = Length(props, "fo:margin-bottom").value_or(margin_bottom_);
  margin_left_ = Length(props, "fo:margin-left").value_or(margin_left_);
  margin_right_ = Length(props, "fo:margin-right").value_or(margin_right_);
}

// Everything before the text: the head, the header, and the text held so far.
void HtmlTextGenerator::WriteHead() {
  const double text_width = std::max(page_width_ - margin_left_ - margin_right_, 1.0);
  std::string& h = html_;
  auto meta = [this](const char* name) {
    auto found = metadata_.find(name);
    return found == metadata_.end() ? std::string() : found->second;
  };
  const std::string language = meta("dc:language");
  h += "<!DOCTYPE html>\n<html" +
       (language.empty() ? std::string() : " lang=\"" + EscapeXmlAttribute(language) + "\"") +
       ">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<title>" + EscapeXmlText(title_.empty() ? "Document" : title_) + "</title>\n";
  for (const auto& [name, key] :
       {std::pair{"generator", "meta:generator"}, std::pair{"description", "dc:description"},
        std::pair{"dcterms.date", "dc:date"}}) {
    if (std::string value = meta(key); !value.empty()) {
      h += "<meta name=\"" + std::string(name) + "\" content=\"" + EscapeXmlAttribute(value) +
           "\">\n";
    }
  }
  h += "<style>\n";
  h += "@page { size: " + Inches(page_width_) + " " + Inches(page_height_) +
       "; margin: " + Inches(margin_top_) + " " + Inches(margin_right_) + " " +
       Inches(margin_bottom_) + " " + Inches(margin_left_) + "; }\n";
  h += "body { max-width: " + Inches(text_width) +
       "; margin: 0 auto; padding: " + Inches(margin_top_) + " 1em " + Inches(margin_bottom_) +
       "; font: " + Number(kFontSizePoints) + "pt/" + Number(kLineHeight) + " " +
       std::string(face_.css) + "; }\n";
  h += "@media print { body { max-width: none; margin: 0; padding: 0; } }\n";
  // On screen a page break shows as a rule.
  h += "@media screen { p[style*=\"break-before:page\"] { border-top: 1px dashed #999; "
       "margin-top: 1.2em; padding-top: 1.2em; } }\n";
  h += "p { margin: 0; white-space: pre-wrap; }\n";
  h += "header { margin-bottom: 1.2em; } footer { margin-top: 1.2em; }\n";
  // Printed, the frame's head and foot groups repeat on every page, and so
  // do the header and footer in them; on screen the frame is plain blocks.
  h += "table.frame { border-collapse: collapse; width: 100%; } table.frame td { padding: 0; }\n";
  h += "@media screen { table.frame, table.frame > *, table.frame tr, table.frame td "
       "{ display: block; } }\n";
  h += ".tab { display: inline-block; white-space: pre; }\n";
  h += "mark.note { background: #fff3b0; }\n";
  h += "sup, sub { font-size: " + Number(kSmallSize * 100) + "%; line-height: 0; }\n";
  h += "</style>\n</head>\n<body>\n";
  h += "<table class=\"frame\">\n";
  WriteHeader();
  h += "<tbody><tr><td><main>\n";
  h += main_;
  std::string().swap(main_);
  head_written_ = true;
  if (region_ == &main_) region_ = &html_;
}

// The header, in the frame's head; a header that comes only after the text
// has started goes out at the end, where a browser still puts it on top.
void HtmlTextGenerator::WriteHeader() {
  if (header_.empty()) return;
  html_ += "<thead><tr><td><header>\n";
  html_ += header_;
  html_ += "</header></td></tr></thead>\n";
  header_.clear();
}

void HtmlTextGenerator::endDocument() {
  if (in_paragraph_) closeParagraph();
  if (!head_written_) WriteHead();
  html_ += "</main></td></tr></tbody>\n";
  WriteHeader();
  if (!footer_.empty()) {
    html_ += "<tfoot><tr><td><footer>\n" + footer_ + "</footer></td></tr></tfoot>\n";
  }
  html_ += "</table>\n";
  html_ += "</body>\n</html>\n";
  if (out_ != nullptr) StreamTo(*out_);
}

void HtmlTextGenerator::openComment(const librevenge::RVNGPropertyList&) {
  if (!in_paragraph_) openParagraph(librevenge::RVNGPropertyList());
  closeSpan();
  paragraph_ += "<mark class=\"note\">";
  paragraph_empty_ = false;
  in_comment_ = true;
}

void HtmlTextGenerator::closeComment() {
  closeSpan();
  paragraph_ += "</mark>";
  in_comment_ = false;
}

void HtmlTextGenerator::ReadParagraph(const librevenge::RVNGPropertyList& props,
                                      ParagraphStyle& style) {
  const librevenge::RVNGPropertyListVector* tabs = nullptr;
  Look look = ReadLook(props, tabs);
  if (style.look != look) {
    style.opening.clear();
    AppendOpening(style.opening, look);
    style.look = look;
  }
  std::vector<TabStop>& stops = style.stops;
  stops.clear();
  if (tabs == nullptr) return;
  const unsigned long count = tabs->count();
  for (unsigned long t = 0; t < count; ++t) {
    const librevenge::RVNGProperty *position = nullptr, *type = nullptr, *decimal = nullptr;
    librevenge::RVNGPropertyList::Iter i((*tabs)[t]);
    for (i.rewind(); i.next();) {
      std::string_view key = i.key();
      if (key == "style:position") {
        position = i();
      } else if (key == "style:type") {
        type = i();
      } else if (key == "style:char") {
        decimal = i();
      }
    }
    TabStop stop;
    stop.position = Length(position).value_or(0);
    if (type != nullptr) {
      librevenge::RVNGString text = type->getStr();
      std::string_view name = text.cstr();
      if (name == "right" || name == "end") {
        stop.type = TabType::Right;
      } else if (name == "center") {
        stop.type = TabType::Center;
      } else if (name == "char") {
        stop.type = TabType::Decimal;
        if (decimal != nullptr) {
          if (librevenge::RVNGString c = decimal->getStr(); !c.empty()) stop.decimal = c.cstr();
        }
      }
    }
    stops.push_back(stop);
  }
  auto before = [](const TabStop& a, const TabStop& b) { return a.position < b.position; };
  // Stops mostly come in order already; two at one place are left to the sort.
  auto out_of_order = [&before](const TabStop& a, const TabStop& b) { return !before(a, b); };
  if (std::adjacent_find(stops.begin(), stops.end(), out_of_order) != stops.end()) {
    std::sort(stops.begin(), stops.end(), before);
  }
}

void HtmlTextGenerator::openParagraph(const librevenge::RVNGPropertyList& props) {
  if (in_comment_) return;  // the note's own paragraph runs on in ours
  ReadParagraph(props, read_);
  OpenParagraph(read_);
}

void HtmlTextGenerator::openKnownParagraph(const librevenge::RVNGPropertyList& props,
                                           std::uint32_t id) {
  if (in_comment_) return;
  OpenParagraph(Known(known_paragraphs_, props, id, ReadParagraph));
}

void HtmlTextGenerator::OpenParagraph(const ParagraphStyle& style) {
  if (in_paragraph_) closeParagraph();
  in_paragraph_ = true;
  paragraph_empty_ = true;
  paragraph_.assign(style.opening);
  left_ = style.look->margins[0].value_or(0);
  x_ = left_ + style.look->indent.value_or(0);
  stops_ = &style.stops;
  pending_.reset();
  closing_.clear();
  small_ = false;
}

void HtmlTextGenerator::closeParagraph() {
  if (!in_paragraph_ || in_comment_) return;
  closeSpan();
  ResolveTab();
  if (paragraph_empty_) paragraph_ += "<br>";  // keeps a blank line's height
  paragraph_ += "</p>\n";
  *region_ += paragraph_;
  paragraph_.clear();
  in_paragraph_ = false;
  PassOn();
}

void HtmlTextGenerator::ReadSpan(const librevenge::RVNGPropertyList& props, SpanStyle& style) {
  style.opening.clear();
  style.closing.clear();
  style.small = false;
  if (props.empty()) return;
  bool bold = false, italic = false, underline = false, super = false, sub = false;
  librevenge::RVNGPropertyList::Iter i(props);
  for (i.rewind(); i.next();) {
    std::string_view key = i.key();
    if (key == "fo:font-weight") {
      bold = Is(i(), "bold");
    } else if (key == "fo:font-style") {
      italic = Is(i(), "italic");
    } else if (key == "style:text-underline-type" && i() != nullptr) {
      librevenge::RVNGString text = i()->getStr();
      underline = !text.empty() && std::string_view(text.cstr()) != "none";
    } else if (key == "style:text-position" && i() != nullptr) {
      librevenge::RVNGString text = i()->getStr();
      std::string_view position = text.cstr();
      super = position.starts_with("super") ||
              (!position.empty() && std::isdigit(static_cast<unsigned char>(position[0])) &&
               std::atof(text.cstr()) > 0);
      sub = !super && (position.starts_with("sub") ||
                       (!position.empty() && position[0] == '-' && std::atof(text.cstr()) < 0));
    }
  }
  for (auto [on, tag] : {std::pair{bold, "b"}, std::pair{italic, "i"}, std::pair{underline, "u"},
                         std::pair{super, "sup"}, std::pair{sub, "sub"}}) {
    if (!on) continue;
    style.opening += std::string("<") + tag + ">";
    style.closing.insert(0, std::string("</") + tag + ">");
  }
  style.small = super || sub;
}

void HtmlTextGenerator::openSpan(const librevenge::RVNGPropertyList& props) {
  ReadSpan(props, span_);
  OpenSpan(span_);
}

void HtmlTextGenerator::openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) {
  OpenSpan(Known(known_spans_, props, id, ReadSpan));
}

void HtmlTextGenerator::OpenSpan(const SpanStyle& style) {
  if (!in_paragraph_) openParagraph(librevenge::RVNGPropertyList());
  closeSpan();
  paragraph_ += style.opening;
  closing_ = style.closing;
  small_ = style.small;
}

void HtmlTextGenerator::closeSpan() {
  paragraph_ += closing_;
  closing_.clear();
  small_ = false;
}

double HtmlTextGenerator::CharWidth() const { return small_ ? kPitch * kSmallSize : kPitch; }

void HtmlTextGenerator::Text(std::string_view run) {
  const double char_width = CharWidth();
  if (pending_ && !pending_->decimal_seen) {
    // Up to the decimal character the text counts for the alignment.
    size_t decimal = pending_->stop.type == TabType::Decimal ? run.find(pending_->stop.decimal)
                                                             : std::string_view::npos;
    double before = CodePoints(run.substr(0, decimal)) * char_width;
    pending_->before_decimal += before;
    pending_->text += before;
    pending_->decimal_seen = decimal != std::string_view::npos;
  }
  if (!in_paragraph_) openParagraph(librevenge::RVNGPropertyList());
  const size_t characters = AppendEscaped(paragraph_, run);
  paragraph_empty_ = false;
  x_ += characters * char_width;
}

void HtmlTextGenerator::insertText(const librevenge::RVNGString& text) {
  Text(std::string_view(text.cstr(), text.size()));
}

// The same as the text's pieces and tabs given one by one.
void HtmlTextGenerator::insertUtf8(std::string_view text) {
  for (;;) {
    const size_t tab = text.find('\t');
    if (tab != 0 && !text.empty()) Text(text.substr(0, tab));
    if (tab == std::string_view::npos) return;
    insertTab();
    text.remove_prefix(tab + 1);
  }
}

void HtmlTextGenerator::insertSpace() { Text(" "); }

void HtmlTextGenerator::insertLineBreak() {
  if (!in_paragraph_) openParagraph(librevenge::RVNGPropertyList());
  ResolveTab();
  paragraph_ += "<br>";
  paragraph_empty_ = false;
  x_ = left_;
}

HtmlTextGenerator::TabStop HtmlTextGenerator::NextStop(double x) const {
  for (const TabStop& stop : *stops_) {
    if (stop.position > x + kEpsilon) return stop;
  }
  TabStop stop;
  stop.position = (std::floor((x + kEpsilon) / kDefaultTabGap) + 1) * kDefaultTabGap;
  return stop;
}

void HtmlTextGenerator::insertTab() {
  if (!in_paragraph_) openParagraph(librevenge::RVNGPropertyList());
  ResolveTab();
  paragraph_empty_ = false;
  TabStop stop = NextStop(x_);
  if (stop.type == TabType::Left) {
    EmitTab(paragraph_.size(), stop.position - x_);
    x_ = stop.position;
    return;
  }
  PendingTab pending;
  pending.at = paragraph_.size();
  pending.start = x_;
  pending.stop = stop;
  pending_ = pending;
}

void HtmlTextGenerator::ResolveTab() {
  if (!pending_) return;
  const PendingTab& tab = *pending_;
  double aligned = tab.text;  // right alignment, and a decimal tab without its character
  if (tab.stop.type == TabType::Center) aligned = tab.text / 2;
  if (tab.stop.type == TabType::Decimal && tab.decimal_seen) aligned = tab.before_decimal;
  double width = std::max(tab.stop.position - tab.start - aligned, 0.0);
  EmitTab(tab.at, width);
  x_ += width;
  pending_.reset();
}

void HtmlTextGenerator::EmitTab(size_t at, double width) {
  static constexpr std::string_view kOpen = "<span class=\"tab\" style=\"width:";
  static constexpr std::string_view kClose = "in\">\t</span>";
  const size_t end = paragraph_.size();
  paragraph_ += kOpen;
  AppendNumber(paragraph_, std::max(width, 0.0));
  paragraph_ += kClose;
  // A tab that waited for its text goes before it.
  if (at < end) std::rotate(paragraph_.begin() + at, paragraph_.begin() + end, paragraph_.end());
}

}  // namespace pfsconv
