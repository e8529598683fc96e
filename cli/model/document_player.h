// Plays the document into a format's TextDocument from the filter's calls,
// in one pass. With a spool, the body is kept there while the survey is
// made on the way, then played at the end, once the page is known; without
// one, each body paragraph is played as soon as it is complete, for a
// format that reads only the text and the page regions. The survey gives
// what comes before the body: the metadata, the page span and its regions.
//
// The page is the chosen paper, turned to landscape or widened where the
// document's widest line needs it, with the left margin's width on the right.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/stop_check.h"
#include "model/document_survey.h"
#include "model/paragraph.h"
#include "model/paragraph_assembler.h"
#include "model/paragraph_spool.h"
#include "model/text_document.h"

namespace pfsconv {

struct PlayerSettings {
  std::string title;             // a non-empty one becomes dc:title
  std::string origin;            // said after the original format in dc:description
  std::string language = "und";  // BCP 47; empty: "und"
  double paperWidth = 8.5;       // upright, inches
  double paperHeight = 11.0;
  // The paper of a page too wide for the upright one, widened further where
  // the widest line needs it.
  double widePaperWidth = 14.875;
  double widePaperHeight = 11.0;
  StopCheck stopped = {};         // asked at each body paragraph: true ends the play there
  std::function<void()> opening;  // called once, just before the document's first call
  // Open: the body paragraphs are kept here until the document's end, the
  // survey made on the way. Null: the regions are those sent before the
  // body (the filter sends them first; a late one is played where it
  // comes), the text area theirs.
  ParagraphSpool* spool = nullptr;
};

class DocumentPlayer : private ParagraphListener {
 public:
  DocumentPlayer(const CodePage& codePage, bool commands, TextDocument& document,
                 PlayerSettings settings);

  // Where the filter's calls go.
  FilterOutput& calls() { return assembler_; }
  // Plays a paragraph still open and ends the document: false when a stop
  // was asked for on the way, the document then left unfinished. The
  // metadata: the title as dc:title, the original format as dc:description,
  // the file's modification time as dc:date, the language as dc:language and
  // the converter as meta:generator.
  bool Finish();
  // Why Finish failed when no stop was asked for; empty otherwise.
  const std::string& failure() const { return failure_; }

 private:
  void BodyParagraph(const ParagraphLook& look, bool breakBefore,
                     std::span<const Run> runs) override;
  void RegionParagraph(bool footer, const ParagraphLook& look, std::span<const Run> runs) override;
  void Open();
  // The look placed in the text area, made once per look while a few looks
  // take turns.
  const ParagraphFormat& FormatOf(const ParagraphLook& look);
  const std::shared_ptr<const std::vector<TabStop>>& TabStopsOf(const TabStops& tabs);

  ParagraphAssembler assembler_;
  DocumentSurvey survey_;
  TextDocument& document_;
  PlayerSettings settings_;
  bool opened_ = false;
  bool stopped_ = false;
  bool anyBody_ = false;
  bool replaying_ = false;  // the spool's paragraphs are being played
  std::string failure_;

  struct CachedLook {
    ParagraphLook look;
    ParagraphFormat format;
  };
  static constexpr std::size_t kCachedLooks = 32;
  std::array<CachedLook, kCachedLooks> looks_;
  std::size_t cachedLooks_ = 0;  // filled, from the start
  std::size_t nextLook_ = 0;     // the one to replace
  std::size_t lastLook_ = 0;     // the one used last
  std::uint32_t lastId_ = 0;     // of the format made last
  TabStops listedTabs_;
  std::shared_ptr<const std::vector<TabStop>> tabStops_;
};

}  // namespace pfsconv
