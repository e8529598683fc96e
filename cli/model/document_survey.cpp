// The text area and the page regions, from every paragraph.
#include "model/document_survey.h"

#include <algorithm>
#include <cstdint>

namespace pfsconv {

// The first paragraph sets the area and later ones only stretch it: margins 1440 to 9360, then 720
// to 8640, give 720 to 9360.
void DocumentSurvey::Widen(const ParagraphLook& look) {
  areaLeft_ = any_ ? std::min(areaLeft_, look.marginLeft) : look.marginLeft;
  areaRight_ = any_ ? std::max(areaRight_, look.marginRight) : look.marginRight;
  any_ = true;
  if (look.tabs != lastTabs_) {
    lastTabs_ = look.tabs;
    // An empty set leaves this minimum in place, so the max below keeps the right margin.
    lastTabsRight_ = INT32_MIN;
    for (const TabStopRecord& stop : *look.tabs) {
      lastTabsRight_ = std::max(lastTabsRight_, stop.position);
    }
  }
  areaRight_ = std::max(areaRight_, lastTabsRight_);
}

void DocumentSurvey::BodyParagraph(const ParagraphLook& look, bool /*breakBefore*/,
                                   std::span<const Run> /*runs*/) {
  Widen(look);
}

void DocumentSurvey::RegionParagraph(bool footer, const ParagraphLook& look,
                                     std::span<const Run> runs) {
  Widen(look);
  StoredParagraph& stored = (footer ? footer_ : header_).emplace_back();
  stored.look = look;
  // The text is copied because a run only views the assembler's buffer, which the next paragraph
  // overwrites.
  for (const Run& run : runs) stored.runs.push_back({run.attrs, std::string(run.text), run.note});
}

void DocumentSurvey::Finish(std::int32_t marginLeft, std::int32_t marginRight) {
  // DocumentPlayer::Open calls this again with the start margins, which must not replace the
  // result.
  if (finished_) return;
  finished_ = true;
  if (!any_) {
    areaLeft_ = marginLeft;
    areaRight_ = marginRight;
  }
  areaLeft_ = std::max(0, areaLeft_);
  // Done after the left edge is clamped, so the width is never negative.
  areaRight_ = std::max(areaLeft_, areaRight_);
}

}  // namespace pfsconv
