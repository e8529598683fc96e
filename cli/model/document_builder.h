// Turns the filter's call stream into a document and plays it into a
// librevenge text interface. Paragraphs are assembled as the calls come and
// take their indents, alignment, spacing and tab stops from the state in force
// at their break, since the filter sends the indents just before it.
//
// Line spacing is the exception in layouts 4 and 5: there a line's code opens
// the line, and the filter announces it twice, as the byte that ends the line
// before and again where its own line starts. The spacing of the paragraph's
// last line is the one in force when that line's text goes out, not the
// announcement of the next line that comes just before the break.
//
// Embedded commands act as the word processor's printout did: centring and
// right alignment apply to their line's paragraph (or, on a line of their
// own, to the next one), justification holds until it is turned off, and a
// command that joins a file or prints a graph becomes a visible note, since
// what it brings is not in the document. With `commands` their text stays.
//
// Margins that change in the document (ruler lines, layout 4 and 5 records)
// become indents: the page's text area runs from the leftmost left margin to
// the rightmost right margin or tab stop of the document, and each paragraph
// is indented from it to its own margins, so that no page break is forced.
// The page is the chosen paper, turned to landscape or widened where the
// document's widest line needs it, with the left margin's width on the right.
#pragma once

#include <librevenge/librevenge.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/filter_output.h"
#include "model/code_page.h"

namespace pfsconv {

class DocumentBuilder : public FilterOutput {
 public:
  // With `commands`, command text and the spaces of blank lines are kept.
  // The paper is upright, in inches.
  DocumentBuilder(const CodePage& codePage, bool commands, double paperWidth = 8.5,
                  double paperHeight = 11.0);

  void Char(std::int32_t ch) override;
  void CharKind(std::int32_t ch, std::int32_t kind) override;
  void Mark(std::int32_t code, std::int32_t zero) override;
  void Attr(std::int32_t attribute, std::int32_t state) override;
  void Align(std::int32_t alignment) override;
  void Indents(std::int32_t left, std::int32_t second, std::int32_t first) override;
  void TabsBegin() override;
  void TabsEnd() override;
  void Tab(const TabStopRecord& stop) override;
  void Margins(std::int32_t left, std::int32_t right) override;
  void Region(std::int32_t region, std::int32_t three) override;
  void Break(std::int32_t kind, std::int32_t zero, std::int32_t answer) override;
  void Spacing(std::int32_t one, std::int32_t spacing, std::int32_t zero1,
               std::int32_t zero2) override;
  void Opened(int layout, int generation, std::string_view typeName,
              std::string_view modified) override;

  // Plays the whole document, startDocument to endDocument; a paragraph still
  // open (a document cut short) is played as the last one. The metadata: a
  // non-empty title as dc:title, the original format as dc:description, the
  // file's modification time as dc:date, the language (BCP 47, "und" when
  // unknown) as dc:language and the converter as meta:generator. Asked at
  // each paragraph, `stopped` can end the play there: false then, and the
  // document is left unfinished.
  bool Play(librevenge::RVNGTextInterface& document, const std::string& title = "",
            const std::string& language = "und", bool (*stopped)() = nullptr);

 private:
  struct Run {
    unsigned attrs;
    std::string text;   // UTF-8, with '\t' for each tab
    bool note = false;  // a command that brings what cannot be converted
  };
  struct Paragraph {
    int align = VW_ALIGN_LEFT;
    int commandAlign = 0;   // set by a centring or right-alignment command
    std::int32_t left = 0;  // twips from the left margin
    std::int32_t first = 0;
    std::int32_t marginLeft = 0;  // the document's margins for the paragraph, twips
    std::int32_t marginRight = 0;
    std::int32_t spacing = 240;
    bool breakBefore = false;
    std::vector<TabStopRecord> tabs;
    std::vector<Run> runs;
    // Runs before which a page break falls inside the paragraph: it is split
    // there, the rest going on at the left indent on the new page.
    std::vector<std::size_t> pageBreaks;
  };

  void AddText(std::int32_t ch);
  void CommandDone();
  void EndParagraph();
  void AddBody(Paragraph p);
  void PlayParagraph(librevenge::RVNGTextInterface& document, const Paragraph& p,
                     std::int32_t areaLeft, std::int32_t areaRight) const;

  const CodePage& codePage_;
  bool commands_;
  double paperWidth_, paperHeight_;

  unsigned attrs_ = 0;
  int align_ = VW_ALIGN_LEFT;
  std::int32_t left_ = 0;
  std::int32_t first_ = 0;
  std::int32_t spacing_ = 240;
  std::int32_t spacingBefore_ = 240;  // before the last OutSpacing
  bool spacingAfterText_ = false;     // no text since the last OutSpacing
  bool lineCodesLead_ = false;        // layouts 4 and 5
  std::string typeName_, modified_;   // of the document that was opened
  std::vector<TabStopRecord> tabs_;
  std::vector<TabStopRecord> pendingTabs_;

  std::int32_t marginLeft_ = 1440;
  std::int32_t marginRight_ = 10800;

  Paragraph current_;
  bool currentHasText_ = false;     // an ordinary character, shown or not
  bool currentHasCommand_ = false;  // command text that was left out
  bool breakPending_ = false;       // a page mark for the next paragraph

  std::string command_;   // the embedded command being read, from its '*'
  bool justify_ = false;  // turned on and off by justification commands

  bool inRegion_ = false;
  int regionKind_ = VW_REGION_HEADER;

  std::vector<Paragraph> header_;
  std::vector<Paragraph> footer_;
  // A body paragraph as it is kept: what it looks like is shared with every
  // paragraph that looks alike, so that a document of many short paragraphs
  // costs little more than its text.
  struct Kept {
    std::uint32_t look = 0;  // in looks_
    bool breakBefore = false;
    std::vector<Run> runs;
  };
  // Orders paragraphs by their look alone: alignment, indents, margins,
  // spacing and tab stops.
  struct LookOrder {
    bool operator()(const Paragraph& a, const Paragraph& b) const;
  };
  void Keep(Paragraph p);
  Paragraph Expand(const Kept& kept) const;

  std::map<Paragraph, std::uint32_t, LookOrder> lookIds_;  // looks, without text
  std::vector<const Paragraph*> looks_;                    // by id, into lookIds_
  std::deque<Kept> body_;                                  // grows without copying
};

}  // namespace pfsconv
