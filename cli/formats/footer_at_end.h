// For formats that have no page regions: the header's paragraphs stay at
// the top of the text, the footer's move to its end, so that nothing is
// dropped and the text reads in order. The target gets body paragraphs
// only, or with `headerAsRegion` the header as a region still, at the top.
#pragma once

#include <string>
#include <vector>

#include "model/text_document.h"

namespace pfsconv {

class FooterAtEnd : public TextDocument {
 public:
  explicit FooterAtEnd(TextDocument& target, bool headerAsRegion = false)
      : target_(target), headerAsRegion_(headerAsRegion) {}

  void Begin(const DocumentInfo& info, const PageLayout& page) override {
    target_.Begin(info, page);
  }
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override;
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override {
    target_.Paragraph(format, breakBefore, runs);
  }
  void End() override;

 private:
  struct Kept {
    ParagraphFormat format;
    std::vector<Run> runs;  // into text
    std::vector<std::string> text;
  };

  TextDocument& target_;
  const bool headerAsRegion_;
  std::vector<Kept> footer_;
};

}  // namespace pfsconv
