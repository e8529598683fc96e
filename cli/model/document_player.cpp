// Playing the document paragraph by paragraph.
#include "model/document_player.h"

#include <algorithm>

namespace pfsconv {
namespace {

constexpr double kTwipsPerInch = 1440.0;

}  // namespace

DocumentPlayer::DocumentPlayer(const CodePage& codePage, bool commands, DocumentSurvey* survey,
                               librevenge::RVNGTextInterface& document, PlayerSettings settings)
    : assembler_(codePage, commands, *this),
      survey_(survey != nullptr ? *survey : ownSurvey_.emplace(codePage, commands)),
      document_(document),
      utf8_(dynamic_cast<Utf8Text*>(&document)),
      known_(dynamic_cast<KnownProperties*>(&document)),
      settings_(std::move(settings)) {
  for (unsigned attrs = 0; attrs < kAttributeSets; ++attrs) {
    librevenge::RVNGPropertyList& span = spans_[attrs];
    if (attrs & kBold) span.insert("fo:font-weight", "bold");
    if (attrs & kItalic) span.insert("fo:font-style", "italic");
    if (attrs & kUnderline) {
      span.insert("style:text-underline-type", "single");
      span.insert("style:text-underline-style", "solid");
    }
    if (attrs & kSuper) {
      span.insert("style:text-position", "super 58%");
    } else if (attrs & kSub) {
      span.insert("style:text-position", "sub 58%");
    }
  }
}

void DocumentPlayer::Open() {
  if (opened_) return;
  opened_ = true;
  survey_.Finish();
  if (settings_.opening) settings_.opening();
  librevenge::RVNGPropertyList metadata;
  if (!settings_.title.empty()) metadata.insert("dc:title", settings_.title.c_str());
  if (!assembler_.typeName().empty()) {
    std::string description = "Original format: " + assembler_.typeName();
    if (!settings_.origin.empty()) description += "; " + settings_.origin;
    metadata.insert("dc:description", description.c_str());
  }
  if (!assembler_.modified().empty()) metadata.insert("dc:date", assembler_.modified().c_str());
  metadata.insert("dc:language", settings_.language.empty() ? "und" : settings_.language.c_str());
  metadata.insert("meta:generator", "pfsconv " PFSCONV_VERSION);
  document_.setDocumentMetaData(metadata);
  document_.startDocument(librevenge::RVNGPropertyList());

  const double left = survey_.areaLeft() / kTwipsPerInch;
  const double right = survey_.areaRight() / kTwipsPerInch;
  // The widest line with the left margin's width beside it on the right.
  const double needed = right + left;
  double width = settings_.paperWidth, height = settings_.paperHeight;
  if (needed > width) {
    width = std::max(needed, settings_.paperHeight);
    height = settings_.paperWidth;
  }
  librevenge::RVNGPropertyList page;
  page.insert("fo:page-width", width, librevenge::RVNG_INCH);
  page.insert("fo:page-height", height, librevenge::RVNG_INCH);
  if (width > height) page.insert("style:print-orientation", "landscape");
  page.insert("fo:margin-top", 1.0, librevenge::RVNG_INCH);
  page.insert("fo:margin-bottom", 1.0, librevenge::RVNG_INCH);
  page.insert("fo:margin-left", left, librevenge::RVNG_INCH);
  page.insert("fo:margin-right", width - right, librevenge::RVNG_INCH);
  document_.openPageSpan(page);
  for (bool footer : {false, true}) {
    const std::vector<StoredParagraph>& region = footer ? survey_.footer() : survey_.header();
    if (region.empty()) continue;
    OpenRegion(footer);
    for (const StoredParagraph& p : region) {
      std::vector<Run> runs;
      for (const auto& run : p.runs) runs.push_back({run.attrs, run.text, run.note});
      PlayParagraph(p.look, false, runs);
    }
    CloseRegion(footer);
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
  PlayParagraph(look, breakBefore, runs);
}

void DocumentPlayer::RegionParagraph(bool footer, const ParagraphLook& look,
                                     std::span<const Run> runs) {
  if (settings_.spool != nullptr) {
    survey_.RegionParagraph(footer, look, runs);
    return;
  }
  if (!ownSurvey_) return;  // the survey has them
  if (!opened_) {
    ownSurvey_->RegionParagraph(footer, look, runs);
    return;
  }
  OpenRegion(footer);
  PlayParagraph(look, false, runs);
  CloseRegion(footer);
}

void DocumentPlayer::OpenRegion(bool footer) {
  librevenge::RVNGPropertyList occurrence;
  occurrence.insert("librevenge:occurrence", "all");
  if (footer) {
    document_.openFooter(occurrence);
  } else {
    document_.openHeader(occurrence);
  }
}

void DocumentPlayer::CloseRegion(bool footer) {
  if (footer) {
    document_.closeFooter();
  } else {
    document_.closeHeader();
  }
}

bool DocumentPlayer::Finish() {
  assembler_.Finish();
  if (settings_.spool != nullptr && !replaying_) {
    survey_.Finish(assembler_);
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
    PlayParagraph(empty, false, {});
  }
  document_.closePageSpan();
  document_.endDocument();
  return true;
}

const librevenge::RVNGPropertyListVector& DocumentPlayer::TabStopList(const TabStops& tabs) {
  if (tabs == listedTabs_) return tabList_;
  listedTabs_ = tabs;
  tabList_.clear();
  const std::int32_t areaLeft = survey_.areaLeft();
  for (const TabStopRecord& stop : *tabs) {
    std::int32_t position = stop.position - areaLeft;
    if (position < 0) continue;  // left of the margin: no place to stop
    librevenge::RVNGPropertyList tab;
    tab.insert("style:position", position / kTwipsPerInch, librevenge::RVNG_INCH);
    if (stop.kind == 4) {
      tab.insert("style:type", "char");
      tab.insert("style:char", ".");
    } else {
      tab.insert("style:type", "left");
    }
    tabList_.append(tab);
  }
  return tabList_;
}

const librevenge::RVNGPropertyList& DocumentPlayer::ParagraphProperties(const ParagraphLook& p,
                                                                        bool breakBefore) {
  // The last look used again is the common case.
  for (std::size_t n = 0; n < cachedLooks_; ++n) {
    const std::size_t i = (lastLook_ + n) % cachedLooks_;
    const CachedLook& c = looks_[i];
    if (c.breakBefore == breakBefore && c.look.align == p.align && c.look.left == p.left &&
        c.look.first == p.first && c.look.marginLeft == p.marginLeft &&
        c.look.marginRight == p.marginRight && c.look.spacing == p.spacing &&
        c.look.tabs == p.tabs) {
      lastLook_ = i;
      return c.props;
    }
  }
  lastLook_ = nextLook_;
  CachedLook& c = looks_[nextLook_];
  nextLook_ = (nextLook_ + 1) % kCachedLooks;
  cachedLooks_ = std::max(cachedLooks_, nextLook_ == 0 ? kCachedLooks : nextLook_);
  c.look = p;
  c.breakBefore = breakBefore;
  c.id = ++lastId_;
  librevenge::RVNGPropertyList& props = c.props;
  props.clear();
  const std::int32_t areaLeft = survey_.areaLeft();
  const std::int32_t areaRight = survey_.areaRight();
  const std::int32_t shift = p.marginLeft - areaLeft;  // the paragraph's margin in the area
  props.insert("fo:margin-left", (shift + p.left) / kTwipsPerInch, librevenge::RVNG_INCH);
  if (areaRight > p.marginRight) {
    props.insert("fo:margin-right", (areaRight - p.marginRight) / kTwipsPerInch,
                 librevenge::RVNG_INCH);
  }
  props.insert("fo:text-indent", (p.first - p.left) / kTwipsPerInch, librevenge::RVNG_INCH);
  props.insert("fo:text-align", p.align == VW_ALIGN_RIGHT    ? "end"
                                : p.align == VW_ALIGN_CENTER ? "center"
                                : p.align == kAlignJustify   ? "justify"
                                                             : "left");
  props.insert("fo:line-height", p.spacing > 0 ? p.spacing / 240.0 : 1.0, librevenge::RVNG_PERCENT);
  if (breakBefore) props.insert("fo:break-before", "page");
  const librevenge::RVNGPropertyListVector& stops = TabStopList(p.tabs);
  if (stops.count() > 0) props.insert("style:tab-stops", stops);
  return props;
}

void DocumentPlayer::InsertText(std::string_view text) {
  piece_.assign(text);
  text_.clear();
  text_.append(piece_.c_str());
  document_.insertText(text_);
}

void DocumentPlayer::PlayParagraph(const ParagraphLook& p, bool breakBefore,
                                   std::span<const Run> runs) {
  const librevenge::RVNGPropertyList& props = ParagraphProperties(p, breakBefore);
  if (known_ != nullptr) {
    known_->openKnownParagraph(props, looks_[lastLook_].id);
  } else {
    document_.openParagraph(props);
  }
  for (const Run& run : runs) {
    if (run.note) {
      document_.openComment(none_);
      document_.openParagraph(none_);
      document_.openSpan(none_);
      InsertText(run.text);
      document_.closeSpan();
      document_.closeParagraph();
      document_.closeComment();
      continue;
    }
    const unsigned attrs = run.attrs % kAttributeSets;
    if (known_ != nullptr) {
      known_->openKnownSpan(spans_[attrs], attrs + 1);
    } else {
      document_.openSpan(spans_[attrs]);
    }
    if (utf8_ != nullptr) {
      utf8_->insertUtf8(run.text);
      document_.closeSpan();
      continue;
    }
    const std::size_t firstTab = run.text.find('\t');
    if (firstTab == std::string_view::npos) {
      if (!run.text.empty()) InsertText(run.text);
    } else {
      std::size_t start = 0;
      for (std::size_t tab = firstTab;; tab = run.text.find('\t', start)) {
        std::size_t end = tab == std::string_view::npos ? run.text.size() : tab;
        if (end > start) InsertText(run.text.substr(start, end - start));
        if (tab == std::string_view::npos) break;
        document_.insertTab();
        start = tab + 1;
      }
    }
    document_.closeSpan();
  }
  document_.closeParagraph();
}

}  // namespace pfsconv
