// Playing the document paragraph by paragraph.
#include "model/document_player.h"

#include <algorithm>
#include <memory>

namespace pfsconv {

DocumentPlayer::DocumentPlayer(const CodePage& codePage, bool commands, TextDocument& document,
                               PlayerSettings settings)
    : assembler_(codePage, commands, *this), document_(document), settings_(std::move(settings)) {}

void DocumentPlayer::Open() {
  if (opened_) return;
  opened_ = true;
  // Without a spool the survey has seen the regions only: with none, the
  // area is the margins before the document sets any.
  survey_.Finish(ParagraphAssembler::kStartMarginLeft, ParagraphAssembler::kStartMarginRight);
  if (settings_.opening) settings_.opening();
  DocumentInfo info;
  info.title = settings_.title;
  if (!assembler_.typeName().empty()) {
    info.description = "Original format: " + assembler_.typeName();
    if (!settings_.origin.empty()) info.description += "; " + settings_.origin;
  }
  info.date = assembler_.modified();
  info.language = settings_.language.empty() ? "und" : settings_.language;
  info.generator = "pfsconv " PFSCONV_VERSION;

  PageLayout page;
  const double left = InchesOf(survey_.areaLeft());
  // A line runs from the left margin's column to the right margin's column
  // inclusive: a word that ends in the right margin's column fits.
  const double right = InchesOf(survey_.areaRight() + VW_TWIPS_PER_COLUMN);
  // The widest line with the left margin's width beside it on the right.
  const double needed = right + left;
  page.width = settings_.paperWidth;
  page.height = settings_.paperHeight;
  if (needed > page.width) {
    page.width = std::max(needed, settings_.widePaperWidth);
    page.height = settings_.widePaperHeight;
  }
  page.marginLeft = left;
  page.marginRight = page.width - right;
  document_.Begin(info, page);
  for (RegionKind kind : {RegionKind::kHeader, RegionKind::kFooter}) {
    const std::vector<StoredParagraph>& region =
        kind == RegionKind::kFooter ? survey_.footer() : survey_.header();
    if (region.empty()) continue;
    // Copies: a region of many looks outlives the cache.
    std::vector<ParagraphFormat> formats;
    std::vector<std::vector<Run>> runs(region.size());
    formats.reserve(region.size());
    for (std::size_t i = 0; i < region.size(); ++i) {
      formats.push_back(FormatOf(region[i].look));
      for (const auto& run : region[i].runs) runs[i].push_back({run.attrs, run.text, run.note});
    }
    std::vector<pfsconv::RegionParagraph> paragraphs;
    for (std::size_t i = 0; i < region.size(); ++i) paragraphs.push_back({formats[i], runs[i]});
    document_.Region(kind, paragraphs);
  }
}

void DocumentPlayer::BodyParagraph(const ParagraphLook& look, bool breakBefore,
                                   std::span<const Run> runs) {
  if (settings_.spool != nullptr && !replaying_) {
    survey_.BodyParagraph(look, breakBefore, runs);
    settings_.spool->Add(look, breakBefore, runs);
    return;
  }
  Open();
  if (stopped_) return;
  if (settings_.stopped()) {
    stopped_ = true;
    return;
  }
  anyBody_ = true;
  document_.Paragraph(FormatOf(look), breakBefore, runs);
}

void DocumentPlayer::RegionParagraph(bool footer, const ParagraphLook& look,
                                     std::span<const Run> runs) {
  if (settings_.spool != nullptr) {
    survey_.RegionParagraph(footer, look, runs);
    return;
  }
  if (!opened_) {
    survey_.RegionParagraph(footer, look, runs);
    return;
  }
  const pfsconv::RegionParagraph paragraph{FormatOf(look), runs};
  document_.Region(footer ? RegionKind::kFooter : RegionKind::kHeader, {&paragraph, 1});
}

bool DocumentPlayer::Finish() {
  assembler_.Finish();
  if (settings_.spool != nullptr && !replaying_) {
    survey_.Finish(assembler_.marginLeft(), assembler_.marginRight());
    Open();
    replaying_ = true;
    if (!settings_.spool->Replay(*this, failure_)) return false;
  }
  Open();
  if (stopped_) return false;
  // A page style reaches ODF through the first paragraph: an empty body
  // still needs one for its header and footer to show.
  if (!anyBody_) {
    ParagraphLook empty;
    empty.marginLeft = survey_.areaLeft();
    empty.marginRight = survey_.areaRight();
    empty.tabs = std::make_shared<const std::vector<TabStopRecord>>();
    document_.Paragraph(FormatOf(empty), false, {});
  }
  document_.End();
  return true;
}

const std::shared_ptr<const std::vector<TabStop>>& DocumentPlayer::TabStopsOf(
    const TabStops& tabs) {
  if (tabStops_ != nullptr && tabs == listedTabs_) return tabStops_;
  listedTabs_ = tabs;
  auto stops = std::make_shared<std::vector<TabStop>>();
  const std::int32_t areaLeft = survey_.areaLeft();
  for (const TabStopRecord& stop : *tabs) {
    const std::int32_t position = stop.position - areaLeft;
    if (position < 0) continue;  // left of the margin: no place to stop
    stops->push_back({position, stop.kind == 4});
  }
  tabStops_ = std::move(stops);
  return tabStops_;
}

const ParagraphFormat& DocumentPlayer::FormatOf(const ParagraphLook& p) {
  // The last look used again is the common case.
  for (std::size_t n = 0; n < cachedLooks_; ++n) {
    const std::size_t i = (lastLook_ + n) % cachedLooks_;
    const CachedLook& c = looks_[i];
    if (c.look.align == p.align && c.look.left == p.left && c.look.first == p.first &&
        c.look.marginLeft == p.marginLeft && c.look.marginRight == p.marginRight &&
        c.look.spacing == p.spacing && c.look.tabs == p.tabs) {
      lastLook_ = i;
      return c.format;
    }
  }
  lastLook_ = nextLook_;
  CachedLook& c = looks_[nextLook_];
  nextLook_ = (nextLook_ + 1) % kCachedLooks;
  cachedLooks_ = std::max(cachedLooks_, nextLook_ == 0 ? kCachedLooks : nextLook_);
  c.look = p;
  ParagraphFormat& f = c.format;
  f.id = ++lastId_;
  const std::int32_t areaRight = survey_.areaRight();
  const std::int32_t shift =
      p.marginLeft - survey_.areaLeft();  // the paragraph's margin in the area
  f.marginLeft = shift + p.left;
  f.marginRight = areaRight > p.marginRight ? areaRight - p.marginRight : 0;
  f.indent = p.first - p.left;
  f.align = p.align == VW_ALIGN_RIGHT    ? Align::kRight
            : p.align == VW_ALIGN_CENTER ? Align::kCenter
            : p.align == kAlignJustify   ? Align::kJustify
                                         : Align::kLeft;
  f.spacing = p.spacing;
  f.tabs = TabStopsOf(p.tabs);
  return f;
}

}  // namespace pfsconv
