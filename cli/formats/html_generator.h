// A librevenge text interface that writes a standalone HTML5 page, keeping
// what librevenge's own HTML generator drops: header and footer, page breaks,
// page margins and tab stops. The header and footer stand in the head and
// foot of a one-cell table around the text, which a browser repeats on every
// printed page.
//
// The page is set in a 12-point monospace font, ten characters to the inch,
// the pitch the documents were typed in (or in the proportional typeface,
// when asked for, and then the tab widths are an estimate). That makes positions computable
// here: a tab becomes <span class="tab" style="width:…in">\t</span>, an
// inline block as wide as the gap to the stop the tab reaches (left, right,
// centre or decimal), so columns line up as they did. A line the browser
// wraps by itself throws later tabs on that line off.
//
// Given a stream, the page goes out as it is made: the head (the page and the
// header) before the text, the text in blocks of paragraphs, the footer at
// the end. Only the header and footer and a block of text are ever held.
#pragma once

#include <librevenge/librevenge.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/typeface.h"
#include "model/known_properties.h"
#include "model/utf8_text.h"

namespace pfsconv {

class HtmlTextGenerator : public librevenge::RVNGTextInterface,
                          public Utf8Text,
                          public KnownProperties {
 public:
  explicit HtmlTextGenerator(const Typeface& face = ChooseTypeface(false)) : face_(face) {}
  // The bytes of the page not yet passed to a stream: with no stream, the
  // finished page, once endDocument has come.
  const std::string& html() const { return html_; }
  // Passes what is ready to `out`, and the rest of the page as it comes.
  void StreamTo(std::ostream& out);

  void setDocumentMetaData(const librevenge::RVNGPropertyList& props) override;
  void startDocument(const librevenge::RVNGPropertyList& props) override;
  void endDocument() override;
  void definePageStyle(const librevenge::RVNGPropertyList&) override {}
  void defineEmbeddedFont(const librevenge::RVNGPropertyList&) override {}
  void openPageSpan(const librevenge::RVNGPropertyList& props) override;
  void closePageSpan() override {}
  void openHeader(const librevenge::RVNGPropertyList&) override { region_ = &header_; }
  void closeHeader() override { region_ = body(); }
  void openFooter(const librevenge::RVNGPropertyList&) override { region_ = &footer_; }
  void closeFooter() override { region_ = body(); }

  void defineParagraphStyle(const librevenge::RVNGPropertyList&) override {}
  void openParagraph(const librevenge::RVNGPropertyList& props) override;
  void openKnownParagraph(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;
  void closeParagraph() override;
  void defineCharacterStyle(const librevenge::RVNGPropertyList&) override {}
  void openSpan(const librevenge::RVNGPropertyList& props) override;
  void openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;
  void closeSpan() override;
  void openLink(const librevenge::RVNGPropertyList&) override {}
  void closeLink() override {}
  void defineSectionStyle(const librevenge::RVNGPropertyList&) override {}
  void openSection(const librevenge::RVNGPropertyList&) override {}
  void closeSection() override {}

  void insertTab() override;
  void insertSpace() override;
  void insertText(const librevenge::RVNGString& text) override;
  void insertUtf8(std::string_view text) override;
  void insertLineBreak() override;
  void insertField(const librevenge::RVNGPropertyList&) override {}

  // List items are kept as plain paragraphs, so that their text is not lost.
  void openOrderedListLevel(const librevenge::RVNGPropertyList&) override {}
  void openUnorderedListLevel(const librevenge::RVNGPropertyList&) override {}
  void closeOrderedListLevel() override {}
  void closeUnorderedListLevel() override {}
  void openListElement(const librevenge::RVNGPropertyList& props) override { openParagraph(props); }
  void closeListElement() override { closeParagraph(); }

  void openFootnote(const librevenge::RVNGPropertyList&) override {}
  void closeFootnote() override {}
  void openEndnote(const librevenge::RVNGPropertyList&) override {}
  void closeEndnote() override {}
  // A comment is a note in the text: a marked span where it stands.
  void openComment(const librevenge::RVNGPropertyList&) override;
  void closeComment() override;
  void openTextBox(const librevenge::RVNGPropertyList&) override {}
  void closeTextBox() override {}

  void openTable(const librevenge::RVNGPropertyList&) override {}
  void openTableRow(const librevenge::RVNGPropertyList&) override {}
  void closeTableRow() override {}
  void openTableCell(const librevenge::RVNGPropertyList&) override {}
  void closeTableCell() override {}
  void insertCoveredTableCell(const librevenge::RVNGPropertyList&) override {}
  void closeTable() override {}

  void openFrame(const librevenge::RVNGPropertyList&) override {}
  void closeFrame() override {}
  void insertBinaryObject(const librevenge::RVNGPropertyList&) override {}
  void insertEquation(const librevenge::RVNGPropertyList&) override {}
  void openGroup(const librevenge::RVNGPropertyList&) override {}
  void closeGroup() override {}
  void defineGraphicStyle(const librevenge::RVNGPropertyList&) override {}
  void drawRectangle(const librevenge::RVNGPropertyList&) override {}
  void drawEllipse(const librevenge::RVNGPropertyList&) override {}
  void drawPolygon(const librevenge::RVNGPropertyList&) override {}
  void drawPolyline(const librevenge::RVNGPropertyList&) override {}
  void drawPath(const librevenge::RVNGPropertyList&) override {}
  void drawConnector(const librevenge::RVNGPropertyList&) override {}

 private:
  enum class TabType { Left, Right, Center, Decimal };
  struct TabStop {
    double position = 0;  // inches from the left margin
    TabType type = TabType::Left;
    std::string decimal = ".";
  };
  // A right, centre or decimal tab waits for the text it aligns.
  struct PendingTab {
    size_t at = 0;  // where the tab goes in paragraph_
    double start = 0;
    TabStop stop;
    double before_decimal = 0;  // width of the text up to the decimal character
    double text = 0;            // width of the text up to the decimal or the next tab
    bool decimal_seen = false;
  };

  // What a paragraph's style is made of, as read from its properties.
  struct Look {
    std::optional<double> margins[4];  // left, right, top, bottom, in inches
    std::optional<double> indent;
    std::optional<double> line_height;  // in inches, or a multiple of single spacing
    bool line_height_percent = false;
    int align = 0;  // none, right, centre, justify
    bool page_break = false;
    bool operator==(const Look&) const = default;
  };
  static Look ReadLook(const librevenge::RVNGPropertyList& props,
                       const librevenge::RVNGPropertyListVector*& tabs);
  // A paragraph's style as read from its properties: its look, opening tag
  // and tab stops in order.
  struct ParagraphStyle {
    std::uint32_t id = 0;  // of known properties; 0: none
    std::optional<Look> look;
    std::string opening;
    std::vector<TabStop> stops;
  };
  static void ReadParagraph(const librevenge::RVNGPropertyList& props, ParagraphStyle& style);
  void OpenParagraph(const ParagraphStyle& style);
  // A span's tags, as read from its properties.
  struct SpanStyle {
    std::uint32_t id = 0;  // of known properties; 0: none
    std::string opening;   // of b, i, u, then sup or sub
    std::string closing;   // the same tags closed, in reverse
    bool small = false;    // sup or sub
  };
  static void ReadSpan(const librevenge::RVNGPropertyList& props, SpanStyle& style);
  void OpenSpan(const SpanStyle& style);
  static void AppendOpening(std::string& out, const Look& look);

  void Text(std::string_view run);
  void EmitTab(size_t at, double width);
  void ResolveTab();
  TabStop NextStop(double x) const;
  double CharWidth() const;
  // Where the text's paragraphs go: held until the head is written, then
  // straight after it.
  std::string* body() { return head_written_ ? &html_ : &main_; }
  void WriteHead();
  void WriteHeader();
  void PassOn();  // hands a full block to the stream

  const Typeface& face_;
  std::ostream* out_ = nullptr;
  std::string html_;
  bool head_written_ = false;
  std::string title_;
  std::map<std::string, std::string> metadata_;  // dc: and meta: properties, by name
  bool page_seen_ = false;
  double page_width_ = 8.5, page_height_ = 11;
  double margin_top_ = 1, margin_bottom_ = 1, margin_left_ = 1, margin_right_ = 1;

  std::string header_, main_, footer_;
  std::string* region_ = &main_;

  bool in_paragraph_ = false;
  bool paragraph_empty_ = true;
  std::string paragraph_;
  double left_ = 0;  // the paragraph's left indent and the first line's start
  double x_ = 0;     // where the next character goes, inches from the margin
  const std::vector<TabStop>* stops_ = &no_stops_;  // of the open paragraph
  const std::vector<TabStop> no_stops_;
  // The style of the last properties read, whose opening tag is made again
  // only for another look: alike paragraphs mostly come one after another;
  // and the styles of known properties, by their number.
  ParagraphStyle read_;
  static constexpr size_t kKnown = 64;
  std::vector<ParagraphStyle> known_paragraphs_ = std::vector<ParagraphStyle>(kKnown);
  SpanStyle span_;
  std::vector<SpanStyle> known_spans_ = std::vector<SpanStyle>(kKnown);
  std::optional<PendingTab> pending_;
  std::string closing_;  // of the open span's tags
  bool small_ = false;   // inside <sup> or <sub>
  bool in_comment_ = false;
};

}  // namespace pfsconv
