// Paragraph reader of First Choice generation 2, which guesses its wraps.
#include "convert/read_layout6_gen2_text.h"

#include "convert/attributes.h"
#include "convert/embedded_command.h"
#include "convert/layout6_character.h"
#include "convert/look_ahead.h"
#include "convert/paragraph_frame.h"
#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/output.h"

namespace {
// Sends the body text to the host line by line and decides at each line end whether the paragraph
// goes on. The look-ahead measures the next line's first word and leaves the buffer where it was.
// A word that would have fitted marks a real paragraph end; one that would not marks a wrap, and
// the lines are joined. The line-end code itself tells only the spacing.
constexpr std::uint16_t kSingleLineEnd = 12;
constexpr std::uint16_t kDoubleLineEnd = 13;
constexpr StopTable kRun = MakeStopTable(0x80, {kSingleLineEnd, kDoubleLineEnd, kDocumentEnd});
constexpr WordScanTable kWordScan =
    MakeWordScanTable(0x80, {kSingleLineEnd, kDoubleLineEnd, kDocumentEnd});
}  // namespace

std::int16_t LookAheadWrap6(FileBuffer* fb, std::int16_t column, bool& paragraphEnd,
                            ProcRecord* proc) {
  MeasureNextWord(
      fb, column, paragraphEnd, proc,
      [](auto& in) -> std::uint16_t {
        std::uint16_t value = in.Fetch();
        if (value == kEndOfData || value == kSingleLineEnd || value == kDoubleLineEnd ||
            value == kDocumentEnd) {
          return kEndOfData;
        }
        if (value & 0x80) {
          std::uint16_t attr = in.Fetch();
          // The top bit goes before the scan compares the value, so 0xA0 with bit 3 clear counts
          // as a space, not as a letter.
          if ((attr & 0x08) == 0) value &= 0x7F;
          // Bit 6 of each attribute byte announces one more.
          while (attr != kEndOfData && (attr & 0x40) != 0) attr = in.Fetch();
        }
        return value;
      },
      kWordScan, NotWordBytes<TopBitCarrier, kSingleLineEnd, kDoubleLineEnd, kDocumentEnd>{});
  return 0;
}

std::int16_t ReadLayout6Gen2Text(FileBuffer* fb, ProcRecord* proc) {
  if (!BeginRead(fb, proc, ReadStart::kAttributesFirst)) return 0;

  Layout6TextState s;
  s.BeginLine(proc->leftMargin);
  bool paragraphEnd = true;

  for (;;) {
    TakeLayout6Run(fb, kRun, s, proc);
    const std::uint16_t byte = FetchByte(fb);
    if (byte == kSingleLineEnd || byte == kDoubleLineEnd) {
      OutSpacing(proc, byte == kSingleLineEnd ? VW_SPACING_SINGLE : VW_SPACING_DOUBLE);
      // With a right margin of 70 and column 65 the room is 5: a six-letter word clears
      // paragraphEnd, a five-letter one leaves it set. Where column equals leadSpaces nothing is
      // measured and the paragraph ends.
      if (s.column != s.leadSpaces) LookAheadWrap6(fb, s.column, paragraphEnd, proc);
      if (paragraphEnd) {
        if (BreakParagraph(proc, s.leadSpaces, s.firstSpaces)) return 0;
        s.firstSpaces = 0;
        s.firstLineOfParagraph = true;
      } else {
        // A line that already ends in a space needs no second one before the next word.
        if (!s.lastWasSpace) OutChar(proc, kSpace);
        s.firstLineOfParagraph = false;
      }
      s.BeginLine(proc->leftMargin);
      // The look-ahead can only clear this flag, so it must be set again for each line.
      paragraphEnd = true;
      continue;
    }
    // The end of the data closes the document as its end code would.
    const std::uint16_t ch = byte == kDocumentEnd || byte == kEndOfData
                                 ? kEndOfData
                                 : ReadLayout6Character(fb, byte, proc);
    if (ch == kEndOfData) return EndDocument(proc);
    TakeLayout6Character(fb, ch, s, proc);
  }
}
