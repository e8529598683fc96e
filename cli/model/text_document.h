// What the model hands a document format, in the model's own terms: the
// metadata and the page once, each region with its paragraphs, each body
// paragraph with its format, its runs and whether a page break comes before
// it, and the end. Lengths are twips, measured in the page's text area.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/document_info.h"
#include "model/paragraph.h"

namespace pfsconv {

constexpr double kTwipsPerInch = 1440.0;

// Inches of a length in twips, the one division every format makes.
inline constexpr double InchesOf(std::int32_t twips) { return twips / kTwipsPerInch; }

// The page in inches: the paper turned or widened to the widest line, and
// its margins.
struct PageLayout {
  double width = 8.5, height = 11;
  double marginTop = 1, marginBottom = 1, marginLeft = 1, marginRight = 1;
  bool landscape() const { return width > height; }
};

enum class Align { kLeft, kRight, kCenter, kJustify };

// A tab stop, twips from the text area's left edge (never left of it).
struct TabStop {
  std::int32_t position = 0;
  bool decimal = false;  // aligns on the point; else a left stop
};

// A paragraph's format in the page's text area. The same id (never 0)
// stands for the same format, so that a writer may keep what it made of it.
struct ParagraphFormat {
  std::uint32_t id = 0;
  Align align = Align::kLeft;
  std::int32_t marginLeft = 0;                       // from the area's left edge
  std::int32_t marginRight = 0;                      // in from the area's right edge; 0: none
  std::int32_t indent = 0;                           // of the first line, from marginLeft
  std::int32_t spacing = 240;                        // line height, 240 to the single line
  std::shared_ptr<const std::vector<TabStop>> tabs;  // never null

  // The line height as a multiple of single spacing.
  double lineHeight() const { return spacing > 0 ? spacing / 240.0 : 1.0; }
  // The line pitch in points, 12 to the single line: six lines to the inch,
  // as the printer advanced, whatever the font's own line height.
  double linePitch() const { return lineHeight() * 12; }
};

// A paragraph of a region, as the writers get it.
struct RegionParagraph {
  const ParagraphFormat& format;
  std::span<const Run> runs;
};

enum class RegionKind { kHeader, kFooter };

class TextDocument {
 public:
  virtual ~TextDocument() = default;
  // The document starts: its metadata and its page.
  virtual void Begin(const DocumentInfo& info, const PageLayout& page) = 0;
  // A region of every page with its paragraphs: each comes once, before the
  // body, where the document was surveyed; else a paragraph at a time, a
  // late one where it comes.
  virtual void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) = 0;
  // A body paragraph, its runs valid for the call.
  virtual void Paragraph(const ParagraphFormat& format, bool breakBefore,
                         std::span<const Run> runs) = 0;
  virtual void End() = 0;
};

}  // namespace pfsconv
