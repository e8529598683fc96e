#include "convert/read_layout6_gen2_text.h"

#include "convert/attributes.h"
#include "convert/embedded_command.h"
#include "convert/layout6_character.h"
#include "convert/paragraph_frame.h"
#include "convert/region_line.h"
#include "input/file_buffer.h"
#include "interface/output.h"

namespace {
constexpr std::uint16_t kSingleLineEnd = 12;
constexpr std::uint16_t kDoubleLineEnd = 13;
constexpr std::uint16_t kDocumentEnd = 14;
}  // namespace

std::int16_t LookAheadWrap6(FileBuffer* fb, std::int16_t column, bool& paragraphEnd,
                            ProcRecord* proc) {
  const std::uint32_t start = BufferTell(fb);
  const std::int32_t room = static_cast<std::int32_t>(proc->rightMargin) - column;
  std::int32_t count = 0;
  bool inLeadingSpaces = true;
  for (;;) {
    std::uint16_t value = FetchByte(fb);
    if (value == kEndOfData || value == kSingleLineEnd || value == kDoubleLineEnd ||
        value == kDocumentEnd) {
      break;
    }
    if (value & 0x80) {
      std::uint16_t attr = FetchByte(fb);
      if ((attr & 0x08) == 0) value &= 0x7F;
      // Bit 6 of each attribute byte announces one more.
      while (attr != kEndOfData && (attr & 0x40) != 0) attr = FetchByte(fb);
    }
    if (value == ' ') {
      if (inLeadingSpaces) continue;
      break;
    }
    inLeadingSpaces = false;
    // Once the word is known not to fit, the rest of it changes nothing.
    if (++count > room) break;
  }
  BufferSeek(fb, start);
  if (count != 0 && count > room) paragraphEnd = false;
  return 0;
}

std::int16_t ReadLayout6Gen2Text(FileBuffer* fb, ProcRecord* proc) {
  proc->fileBuffer = fb;
  SendAllAttributes(proc);
  SendMargins(proc);
  if (EmitPendingRegions(proc) == 0) return 0;
  SetUpBodyText(proc);

  std::int16_t column = proc->leftMargin;
  std::int16_t leadSpaces = 0;
  std::int16_t firstSpaces = 0;
  bool blankSoFar = true;
  bool lastWasSpace = false;
  bool paragraphEnd = true;
  bool firstLineOfParagraph = true;

  for (;;) {
    const std::uint16_t byte = FetchByte(fb);
    if (byte == kSingleLineEnd || byte == kDoubleLineEnd) {
      OutSpacing(proc, byte == kSingleLineEnd ? kSingleSpacing : kDoubleSpacing);
      if (column != leadSpaces) LookAheadWrap6(fb, column, paragraphEnd, proc);
      if (paragraphEnd) {
        if (BreakParagraph(proc, leadSpaces, firstSpaces)) return 0;
        firstSpaces = 0;
        firstLineOfParagraph = true;
      } else {
        if (!lastWasSpace) OutChar(proc, ' ');
        firstLineOfParagraph = false;
      }
      column = proc->leftMargin;
      leadSpaces = 0;
      blankSoFar = true;
      paragraphEnd = true;
      lastWasSpace = false;
      continue;
    }
    // The end of the data closes the document as its end code would.
    const std::uint16_t ch = byte == kDocumentEnd || byte == kEndOfData
                                 ? kEndOfData
                                 : ReadLayout6Character(fb, byte, proc);
    if (ch == kEndOfData) {
      OutBreak(proc, VW_BREAK_DOCUMENT);
      return 0;
    }
    if (ch == ' ') {
      lastWasSpace = true;
      if (blankSoFar) {
        leadSpaces = static_cast<std::int16_t>(leadSpaces + 1);
        if (firstLineOfParagraph) firstSpaces = static_cast<std::int16_t>(firstSpaces + 1);
      } else {
        OutChar(proc, ' ');
      }
      column = static_cast<std::int16_t>(column + 1);
      continue;
    }
    lastWasSpace = false;
    blankSoFar = false;
    if (ch == '*' && ReadEmbeddedCommand(fb, column, proc) != 0) continue;
    OutChar(proc, ch == kHardSpace ? ' ' : ch);
    column = static_cast<std::int16_t>(column + 1);
  }
}
