// What must be known of the whole document before its first byte is
// written, gathered in a first pass over the filter's calls: the text area,
// and the header and footer paragraphs.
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
#include "model/paragraph_assembler.h"

namespace pfsconv {

class DocumentSurvey : public ParagraphListener {
 public:
  DocumentSurvey(const CodePage& codePage, bool commands);

  // Where the first pass of the filter's calls goes.
  FilterOutput& calls() { return assembler_; }
  // Ends the pass: a paragraph still open becomes the body's last. Call once
  // all the calls are in, before asking for the area.
  void Finish();
  // Ends a survey that was handed its paragraphs by `calls`, whose margins
  // at the end stand for a document without any.
  void Finish(const ParagraphAssembler& calls);

  // The text area, twips from the paper's left edge.
  std::int32_t areaLeft() const { return areaLeft_; }
  std::int32_t areaRight() const { return areaRight_; }
  const std::vector<StoredParagraph>& header() const { return header_; }
  const std::vector<StoredParagraph>& footer() const { return footer_; }

  // The paragraphs, from its own assembler or handed in.
  void BodyParagraph(const ParagraphLook& look, bool breakBefore,
                     std::span<const Run> runs) override;
  void RegionParagraph(bool footer, const ParagraphLook& look, std::span<const Run> runs) override;

 private:
  void Widen(const ParagraphLook& look);

  ParagraphAssembler assembler_;
  bool any_ = false;  // a paragraph was seen
  bool finished_ = false;
  std::int32_t areaLeft_ = 0, areaRight_ = 0;
  // The rightmost stop of the last tab stops seen, worked out once per set.
  TabStops lastTabs_;
  std::int32_t lastTabsRight_ = 0;
  std::vector<StoredParagraph> header_, footer_;
};

}  // namespace pfsconv
