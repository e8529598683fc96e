// Writes a standalone HTML5 page with the header and footer, page breaks,
// page margins and tab stops. The header, the text and the footer are plain
// blocks; printed, the header and footer stand fixed at the top and the foot
// of every page, and the text keeps clear of them.
//
// The page is set in a 12-point monospace font, ten characters to the inch,
// the pitch the documents were typed in (or in the proportional typeface,
// when asked for, and then the tab widths are an estimate). That makes positions computable
// here: a tab becomes <span class="tab" style="width:…in">\t</span>, an
// inline block as wide as the gap to the stop the tab reaches (left or
// decimal), so columns line up as they did. A line the browser
// wraps by itself throws later tabs on that line off.
//
// Given a stream, the page goes out as it is made: the head (the page and the
// header) before the text, the text in blocks of paragraphs, the footer at
// the end. Only the header and footer and a block of text are ever held.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/typeface.h"
#include "model/text_document.h"

namespace pfsconv {

class HtmlTextGenerator : public TextDocument {
 public:
  explicit HtmlTextGenerator(const Typeface& face = ChooseTypeface(false)) : face_(face) {}
  // The bytes of the page not yet passed to a stream: with no stream, the
  // finished page, once End has come.
  const std::string& html() const { return html_; }
  // Passes what is ready to `out`, and the rest of the page as it comes.
  void StreamTo(std::ostream& out);

  void Begin(const DocumentInfo& info, const PageLayout& page) override;
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override;
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override;
  void End() override;

 private:
  struct TabStop {
    double position = 0;  // inches from the left margin
    bool decimal = false;
  };
  // A decimal tab waits for the text it aligns.
  struct PendingTab {
    size_t at = 0;  // where the tab goes in *paragraph_
    double start = 0;
    TabStop stop;
    double before_decimal = 0;  // width of the text up to the decimal point
    double text = 0;            // width of the text up to the point or the next tab
    bool decimal_seen = false;
  };
  // A paragraph's style: its opening tag, where its lines start and its
  // tab stops in order.
  struct ParagraphStyle {
    std::uint32_t key = 0;  // the format's id and the page break; 0: none
    std::string opening;
    double left = 0, first = 0;
    std::vector<TabStop> stops;
  };
  // A span's tags.
  struct SpanStyle {
    std::string opening;  // of b, i, u, then sup or sub
    std::string closing;  // the same tags closed, in reverse
    bool small = false;   // sup or sub
  };

  const ParagraphStyle& StyleOf(const ParagraphFormat& format, bool breakBefore);
  void Play(const ParagraphFormat& format, bool breakBefore, std::span<const Run> runs);
  void OpenSpan(const SpanStyle& style);
  void CloseSpan();
  void Text(std::string_view run);
  void Tab();
  void EmitTab(size_t at, double width);
  void ResolveTab();
  TabStop NextStop(double x) const;
  // Where the text's paragraphs go: held until the head is written, then
  // straight after it.
  std::string* body() { return headWritten_ ? &html_ : &main_; }
  void WriteHead();
  void WriteHeader();
  std::string PrintRoom() const;
  void PassOn();  // hands a full block to the stream

  const Typeface& face_;
  std::ostream* out_ = nullptr;
  std::string html_;
  bool headWritten_ = false;
  std::string title_;
  DocumentInfo info_;
  PageLayout page_;

  std::string header_, main_, footer_;
  size_t headerRows_ = 0, footerRows_ = 0;  // on the printed page
  std::string printRoom_;                   // the text's room as the head wrote it
  std::string* region_ = &main_;

  bool paragraphEmpty_ = true;
  std::string* paragraph_ = nullptr;  // what the open paragraph is written into
  double left_ = 0;                   // the paragraph's left indent
  double x_ = 0;                      // where the next character goes, inches from the margin
  const std::vector<TabStop>* stops_ = nullptr;  // of the open paragraph
  // The styles of the formats last seen, by their id.
  static constexpr size_t kKnown = 64;
  std::vector<ParagraphStyle> knownParagraphs_ = std::vector<ParagraphStyle>(kKnown);
  std::array<SpanStyle, kAttributeSets> spans_;
  const SpanStyle none_;
  std::optional<PendingTab> pending_;
  std::string closing_;  // of the open span's tags
  bool small_ = false;   // inside <sup> or <sub>
};

}  // namespace pfsconv
