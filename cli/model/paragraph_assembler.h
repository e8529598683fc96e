// Turns the filter's call stream into paragraphs, handed on as each is
// complete. Paragraphs take their indents, alignment, spacing and tab stops
// from the state in force at their break, since the filter sends the indents
// just before it.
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
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/filter_output.h"
#include "model/code_page.h"
#include "model/paragraph.h"

namespace pfsconv {

class ParagraphAssembler : public FilterOutput {
 public:
  // With `commands`, command text and the spaces of blank lines are kept.
  ParagraphAssembler(const CodePage& codePage, bool commands, ParagraphListener& listener);

  void Char(std::int32_t ch) override;
  void Chars(std::span<const std::uint8_t> bytes) override;
  void CharKind(std::int32_t ch, std::int32_t kind) override;
  void Mark(std::int32_t code, std::int32_t zero) override;
  void Attr(std::int32_t attribute, std::int32_t state) override;
  void Align(std::int32_t alignment) override;
  void Indents(std::int32_t left, std::int32_t second, std::int32_t first) override;
  void TabsBegin() override;
  void TabsEnd() override;
  void Tab(const TabStopRecord& stop) override;
  void Margins(std::int32_t left, std::int32_t right) override;
  void MarginsAtBreak(std::int32_t left, std::int32_t right) override;
  void Region(std::int32_t region, std::int32_t three) override;
  void Break(std::int32_t kind, std::int32_t zero, std::int32_t answer) override;
  void Spacing(std::int32_t one, std::int32_t spacing, std::int32_t zero1,
               std::int32_t zero2) override;
  void Opened(int layout, int generation, std::string_view typeName,
              std::string_view modified) override;

  // A paragraph still open (a document cut short) goes on as the last of the body.
  void Finish();

  // Of the document that was opened.
  const std::string& typeName() const { return typeName_; }
  const std::string& modified() const { return modified_; }
  // The margins in force before the document sets any, twips.
  static constexpr std::int32_t kStartMarginLeft = 1440;
  static constexpr std::int32_t kStartMarginRight = 10800;
  // The margins in force, twips.
  std::int32_t marginLeft() const { return marginLeft_; }
  std::int32_t marginRight() const { return marginRight_; }

 private:
  std::string_view Utf8(std::uint8_t byte) const;
  void AddText(std::int32_t ch);
  void NewRun(bool note);
  void UpdateJoins();
  void Grow(std::size_t more);
  void Append(std::string_view text);
  void CommandDone();
  void EndParagraph();
  void ClearParagraph();

  const CodePage& codePage_;
  bool commands_;
  ParagraphListener& listener_;
  // Each byte's text, a tab for a tab, as four bytes to copy and the
  // number of them that count.
  struct Utf8Bytes {
    char bytes[4] = {};
    std::uint8_t size = 0;  // 0: none, or too long for here
  };
  std::array<Utf8Bytes, 256> utf8_;
  bool asciiKept_ = false;  // each byte from 0x20 to 0x7e is its own text

  unsigned attrs_ = 0;
  int align_ = VW_ALIGN_LEFT;
  std::int32_t left_ = 0;
  std::int32_t first_ = 0;
  std::int32_t spacing_ = 240;
  std::int32_t spacingBefore_ = 240;  // before the last OutSpacing
  bool spacingAfterText_ = false;     // no text since the last OutSpacing
  bool lineCodesLead_ = false;        // layouts 4 and 5
  std::string typeName_, modified_;
  TabStops tabs_;
  std::array<TabStops, 8> recentTabs_;  // the sets made last
  std::size_t nextRecentTabs_ = 0;      // the one to replace
  std::vector<TabStopRecord> pendingTabs_;

  std::int32_t marginLeft_ = kStartMarginLeft;
  std::int32_t marginRight_ = kStartMarginRight;

  // The paragraph being assembled: its runs, where each begins in the
  // text, and the text in one buffer that the next paragraph reuses.
  std::vector<Run> runs_;
  std::vector<std::size_t> begins_;
  std::unique_ptr<char[]> buffer_;
  char* put_ = nullptr;   // in buffer_, where the next byte goes
  char* end_ = nullptr;   // of buffer_
  bool joins_ = false;    // the next text joins the last run, whose attributes are in force
  int commandAlign_ = 0;  // set by a centring or right-alignment command
  bool breakBefore_ = false;
  // Runs before which a page break falls inside the paragraph: it is split
  // there, the rest going on at the left indent on the new page.
  std::vector<std::size_t> pageBreaks_;
  ParagraphLook look_;  // of the paragraph being handed on

  bool currentHasText_ = false;     // an ordinary character, shown or not
  bool currentHasCommand_ = false;  // command text that was left out
  bool breakPending_ = false;       // a page mark for the next paragraph

  std::string command_;   // the embedded command being read, from its '*'
  bool justify_ = false;  // turned on and off by justification commands

  bool inRegion_ = false;
  int regionKind_ = VW_REGION_HEADER;
};

}  // namespace pfsconv
