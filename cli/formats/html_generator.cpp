// The HTML page: page and paragraph styles, spans, and tabs as widths.
#include "formats/html_generator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/xml_writer.h"

namespace pfsconv {
namespace {

constexpr double kPitch = 0.1;          // inches a character, at ten to the inch
constexpr double kSmallSize = 0.58;     // superscript and subscript, as the ODF output
constexpr double kLineHeight = 1.2;     // single spacing, as a multiple of the font size
constexpr double kDefaultTabGap = 0.5;  // default stops, every half inch
constexpr double kEpsilon = 1e-6;

// A number for CSS: up to four decimals, no trailing zeros.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string out = text;
  out.erase(out.find_last_not_of('0') + 1);
  if (out.back() == '.') out.pop_back();
  if (out == "-0") out = "0";
  return out;
}

std::string Inches(double value) { return Number(value) + "in"; }

// A length property in inches, or nothing when it is absent or not a length.
std::optional<double> Length(const librevenge::RVNGPropertyList& props, const char* name) {
  const librevenge::RVNGProperty* property = props[name];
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

std::string String(const librevenge::RVNGPropertyList& props, const char* name) {
  const librevenge::RVNGProperty* property = props[name];
  return property == nullptr ? std::string() : std::string(property->getStr().cstr());
}

// The CSS of a paragraph's properties.
std::string ParagraphStyle(const librevenge::RVNGPropertyList& props) {
  std::string style;
  auto add = [&style](const std::string& declaration) {
    if (!style.empty()) style += ';';
    style += declaration;
  };
  for (const char* side : {"left", "right", "top", "bottom"}) {
    std::string name = std::string("fo:margin-") + side;
    if (auto value = Length(props, name.c_str()); value && std::fabs(*value) > kEpsilon) {
      add("margin-" + std::string(side) + ":" + Inches(*value));
    }
  }
  if (auto indent = Length(props, "fo:text-indent"); indent && std::fabs(*indent) > kEpsilon) {
    add("text-indent:" + Inches(*indent));
  }
  std::string align = String(props, "fo:text-align");
  if (align == "end" || align == "right") {
    add("text-align:right");
  } else if (align == "center") {
    add("text-align:center");
  } else if (align == "justify" || align == "full") {
    add("text-align:justify");
  }
  if (const librevenge::RVNGProperty* height = props["fo:line-height"]) {
    if (height->getUnit() == librevenge::RVNG_PERCENT) {
      add("line-height:" + Number(kLineHeight * height->getDouble()));
    } else if (auto length = Length(props, "fo:line-height")) {
      add("line-height:" + Inches(*length));
    }
  }
  if (String(props, "fo:break-before") == "page") add("break-before:page");
  return style;
}

size_t CodePoints(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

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

void HtmlTextGenerator::endDocument() {
  if (in_paragraph_) closeParagraph();
  const double text_width = std::max(page_width_ - margin_left_ - margin_right_, 1.0);
  std::string& h = html_;
  auto meta = [this](const char* name) {
    auto found = metadata_.find(name);
    return found == metadata_.end() ? std::string() : found->second;
  };
  const std::string language = meta("dc:language");
  h = "<!DOCTYPE html>\n<html" +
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
  if (!header_.empty()) {
    h += "<thead><tr><td><header>\n" + header_ + "</header></td></tr></thead>\n";
  }
  h += "<tbody><tr><td><main>\n" + main_ + "</main></td></tr></tbody>\n";
  if (!footer_.empty()) {
    h += "<tfoot><tr><td><footer>\n" + footer_ + "</footer></td></tr></tfoot>\n";
  }
  h += "</table>\n";
  h += "</body>\n</html>\n";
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

void HtmlTextGenerator::openParagraph(const librevenge::RVNGPropertyList& props) {
  if (in_comment_) return;  // the note's own paragraph runs on in ours
  if (in_paragraph_) closeParagraph();
  in_paragraph_ = true;
  paragraph_empty_ = true;
  std::string style = ParagraphStyle(props);
  paragraph_ = style.empty() ? "<p>" : "<p style=\"" + style + "\">";
  left_ = Length(props, "fo:margin-left").value_or(0);
  x_ = left_ + Length(props, "fo:text-indent").value_or(0);
  stops_.clear();
  if (const librevenge::RVNGPropertyListVector* tabs = props.child("style:tab-stops")) {
    for (unsigned long i = 0; i < tabs->count(); ++i) {
      const librevenge::RVNGPropertyList& tab = (*tabs)[i];
      TabStop stop;
      stop.position = Length(tab, "style:position").value_or(0);
      std::string type = String(tab, "style:type");
      if (type == "right" || type == "end") {
        stop.type = TabType::Right;
      } else if (type == "center") {
        stop.type = TabType::Center;
      } else if (type == "char") {
        stop.type = TabType::Decimal;
        if (std::string c = String(tab, "style:char"); !c.empty()) stop.decimal = c;
      }
      stops_.push_back(stop);
    }
    std::sort(stops_.begin(), stops_.end(),
              [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
  }
  pending_.reset();
  span_tags_.clear();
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
}

void HtmlTextGenerator::openSpan(const librevenge::RVNGPropertyList& props) {
  if (!in_paragraph_) openParagraph(librevenge::RVNGPropertyList());
  closeSpan();
  if (String(props, "fo:font-weight") == "bold") span_tags_.push_back("b");
  if (String(props, "fo:font-style") == "italic") span_tags_.push_back("i");
  std::string underline = String(props, "style:text-underline-type");
  if (!underline.empty() && underline != "none") span_tags_.push_back("u");
  std::string position = String(props, "style:text-position");
  if (position.rfind("super", 0) == 0 ||
      (!position.empty() && std::isdigit(static_cast<unsigned char>(position[0])) &&
       std::atof(position.c_str()) > 0)) {
    span_tags_.push_back("sup");
  } else if (position.rfind("sub", 0) == 0 ||
             (!position.empty() && position[0] == '-' && std::atof(position.c_str()) < 0)) {
    span_tags_.push_back("sub");
  }
  for (const char* tag : span_tags_) {
    paragraph_ += '<';
    paragraph_ += tag;
    paragraph_ += '>';
    if (std::strcmp(tag, "sup") == 0 || std::strcmp(tag, "sub") == 0) small_ = true;
  }
}

void HtmlTextGenerator::closeSpan() {
  for (auto tag = span_tags_.rbegin(); tag != span_tags_.rend(); ++tag) {
    paragraph_ += "</";
    paragraph_ += *tag;
    paragraph_ += '>';
  }
  span_tags_.clear();
  small_ = false;
}

double HtmlTextGenerator::CharWidth() const { return small_ ? kPitch * kSmallSize : kPitch; }

void HtmlTextGenerator::Write(const std::string& text, double width) {
  if (!in_paragraph_) openParagraph(librevenge::RVNGPropertyList());
  paragraph_ += EscapeXmlText(text);
  paragraph_empty_ = false;
  x_ += width;
}

void HtmlTextGenerator::insertText(const librevenge::RVNGString& text) {
  std::string_view run(text.cstr(), text.size());
  if (pending_ && !pending_->decimal_seen) {
    // Up to the decimal character the text counts for the alignment.
    size_t decimal = pending_->stop.type == TabType::Decimal ? run.find(pending_->stop.decimal)
                                                             : std::string_view::npos;
    double before = CodePoints(run.substr(0, decimal)) * CharWidth();
    pending_->before_decimal += before;
    pending_->text += before;
    pending_->decimal_seen = decimal != std::string_view::npos;
  }
  Write(std::string(run), CodePoints(run) * CharWidth());
}

void HtmlTextGenerator::insertSpace() { insertText(" "); }

void HtmlTextGenerator::insertLineBreak() {
  if (!in_paragraph_) openParagraph(librevenge::RVNGPropertyList());
  ResolveTab();
  paragraph_ += "<br>";
  paragraph_empty_ = false;
  x_ = left_;
}

HtmlTextGenerator::TabStop HtmlTextGenerator::NextStop(double x) const {
  for (const TabStop& stop : stops_) {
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
  paragraph_.insert(
      at, "<span class=\"tab\" style=\"width:" + Inches(std::max(width, 0.0)) + "\">\t</span>");
}

}  // namespace pfsconv
