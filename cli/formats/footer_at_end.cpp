// The header in place, the footer kept for the end.
#include "formats/footer_at_end.h"

namespace pfsconv {

void FooterAtEnd::Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) {
  if (kind == RegionKind::kHeader && headerAsRegion_) {
    target_.Region(kind, paragraphs);
    return;
  }
  for (const RegionParagraph& p : paragraphs) {
    if (kind == RegionKind::kHeader) {
      target_.Paragraph(p.format, false, p.runs);
      continue;
    }
    Kept& kept = footer_.emplace_back();
    kept.format = p.format;
    // Every text is copied before the first run is made, because the runs point into these strings
    // and a vector still growing would move them.
    for (const Run& run : p.runs) kept.text.emplace_back(run.text);
    for (std::size_t i = 0; i < p.runs.size(); ++i) {
      kept.runs.push_back({p.runs[i].attrs, kept.text[i], p.runs[i].note});
    }
  }
}

void FooterAtEnd::End() {
  // Kept paragraphs must go out before the target's own End; several footer regions follow one
  // another in the order they came.
  for (const Kept& kept : footer_) target_.Paragraph(kept.format, false, kept.runs);
  footer_.clear();
  target_.End();
}

}  // namespace pfsconv
