// Paragraph reader of First Choice generation 3: flagged lines and ruler lines.
#include "convert/read_layout6_gen3_text.h"

#include "convert/attributes.h"
#include "convert/embedded_command.h"
#include "convert/layout6_character.h"
#include "convert/paragraph_frame.h"
#include "convert/tab_stops.h"
#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/output.h"

namespace {

constexpr std::uint16_t kLineEnd = 13;
constexpr StopTable kRun = MakeStopTable(0x80, {kLineEnd, kDocumentEnd});

constexpr std::uint16_t kFlagMore = 0x40;
constexpr std::uint16_t kFlagText = 0x10;
constexpr std::uint16_t kFlagPageBreak = 0x08;
constexpr std::uint16_t kFlagRuler = 0x0C;
constexpr std::uint16_t kFlagParagraphEnd = 0x01;

constexpr int kRulerUnreadBytes = 3;
constexpr std::uint8_t kRulerTab = 'T';
constexpr std::uint8_t kRulerLeftMargin = '[';
constexpr std::uint8_t kRulerRightMargin = ']';
// Two-byte marks of the ruler that take a single position.
constexpr std::uint8_t kRulerPairA = 194;
constexpr std::uint8_t kRulerPairB = 197;

}  // namespace

std::int16_t ReadRulerLine(FileBuffer* fb, ProcRecord* proc) {
  for (int i = 0; i < kRulerUnreadBytes; ++i) FetchByte(fb);
  proc->tabCount = 0;
  for (int i = 0; i < kTabTableSize; ++i) {
    proc->tabColumns[i] = -1;
    proc->tabKinds[i] = 0;
  }
  std::uint8_t position = 0;  // the ruler counts its columns in one byte
  for (;;) {
    const std::uint16_t value = FetchByte(fb);
    // A ruler cut off by the end of the data holds what it has read so far.
    if (value == kLineEnd || value == kEndOfData) break;
    if (proc->tabCount >= kTabTableSize) break;
    const auto byte = static_cast<std::uint8_t>(value);
    if (byte == kRulerPairA || byte == kRulerPairB) {
      if (FetchByte(fb) == kEndOfData) break;
    } else if (byte == kRulerTab) {
      proc->tabColumns[proc->tabCount] = position;
      proc->tabKinds[proc->tabCount] = 0;
      proc->tabCount = static_cast<std::int16_t>(proc->tabCount + 1);
    } else if (byte == kRulerLeftMargin) {
      proc->leftMargin = position;
    } else if (byte == kRulerRightMargin) {
      proc->rightMargin = position;
    }
    position = static_cast<std::uint8_t>(position + 1);
  }
  SendTabStops(proc);
  SendMargins(proc);
  return 0;
}

std::int16_t ReadLayout6Gen3Text(FileBuffer* fb, ProcRecord* proc) {
  if (!BeginRead(fb, proc, ReadStart::kAttributesFirst)) return 0;

  Layout6TextState s;

  for (;;) {
    // The column count is kept only for embedded commands.
    s.BeginLine(proc->leftMargin);
    bool paragraphEnd = false;

    std::uint16_t flag = FetchByte(fb);
    if (flag == kDocumentEnd || flag == kEndOfData) return EndDocument(proc);
    if ((flag & kFlagText) == 0 && (flag & kFlagRuler) == kFlagRuler) {
      ReadRulerLine(fb, proc);
      continue;
    }
    const bool pageBreak = (flag & kFlagText) == 0 && (flag & kFlagPageBreak) != 0;
    // Only a count of exactly two matters, so it need not grow past three.
    std::int16_t flagCount = 1;
    while (flag & kFlagMore) {
      flag = FetchByte(fb);
      if (flag == kEndOfData) return EndDocument(proc);
      if (flagCount < 3) ++flagCount;
    }
    if (pageBreak) {
      OutMark(proc, VW_MARK_NEW_PAGE);
      std::uint16_t skipped;
      do {
        skipped = FetchByte(fb);
        if (skipped == kEndOfData) return EndDocument(proc);
      } while (skipped != kLineEnd);
      continue;
    }
    if (flagCount == 2 && (flag & kFlagParagraphEnd) != 0) paragraphEnd = true;

    for (;;) {
      TakeLayout6Run(fb, kRun, s, proc);
      const std::uint16_t byte = FetchByte(fb);
      if (byte == kLineEnd) break;
      // The end of the data closes the document as its end code would.
      const std::uint16_t ch = byte == kDocumentEnd || byte == kEndOfData
                                   ? kEndOfData
                                   : ReadLayout6Character(fb, byte, proc);
      if (ch == kEndOfData) return EndDocument(proc);
      TakeLayout6Character(fb, ch, s, proc);
    }

    s.firstLineOfParagraph = false;
    if (!paragraphEnd) {
      // A line of nothing but spaces is joined by a space of its own.
      if (!s.lastWasSpace || s.blankSoFar) OutChar(proc, kSpace);
      continue;
    }
    if (BreakParagraph(proc, s.leadSpaces, s.firstSpaces)) return 0;
    s.firstSpaces = 0;
    s.firstLineOfParagraph = true;
  }
}
