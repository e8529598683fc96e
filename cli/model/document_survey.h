// What must be known of the whole document before its first byte is
// written, gathered from its paragraphs as they come: the text area, and the
// header and footer paragraphs.
//
// Margins that change in the document (ruler lines, layout 4 and 5 records)
// become indents: the page's text area runs from the leftmost left margin to
// the rightmost right margin or tab stop of the document, and each paragraph
// is indented from it to its own margins, so that no page break is forced.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/paragraph.h"

namespace pfsconv {

class DocumentSurvey : public ParagraphListener {
 public:
  // Ends the survey, before the area is asked for: with no paragraph seen,
  // the area is the margins given, those in force at the end. Once.
  void Finish(std::int32_t marginLeft, std::int32_t marginRight);

  // The text area, twips from the paper's left edge.
  std::int32_t areaLeft() const { return areaLeft_; }
  std::int32_t areaRight() const { return areaRight_; }
  const std::vector<StoredParagraph>& header() const { return header_; }
  const std::vector<StoredParagraph>& footer() const { return footer_; }

  // The paragraphs, as the assembler hands them on.
  void BodyParagraph(const ParagraphLook& look, bool breakBefore,
                     std::span<const Run> runs) override;
  void RegionParagraph(bool footer, const ParagraphLook& look, std::span<const Run> runs) override;

 private:
  void Widen(const ParagraphLook& look);

  bool any_ = false;  // a paragraph was seen
  bool finished_ = false;
  std::int32_t areaLeft_ = 0, areaRight_ = 0;
  // The rightmost stop of the last tab stops seen, worked out once per set.
  TabStops lastTabs_;
  std::int32_t lastTabsRight_ = 0;
  std::vector<StoredParagraph> header_, footer_;
};

}  // namespace pfsconv
