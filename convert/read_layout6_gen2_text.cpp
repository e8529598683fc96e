#include "convert/read_layout6_gen2_text.h"

#include "convert/attributes.h"
#include "convert/embedded_command.h"
#include "convert/layout6_character.h"
#include "convert/paragraph_frame.h"
#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/output.h"

namespace {
constexpr std::uint16_t kSingleLineEnd = 12;
constexpr std::uint16_t kDoubleLineEnd = 13;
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
    if (value == kSpace) {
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
  if (!BeginRead(fb, proc, ReadStart::kAttributesFirst)) return 0;

  Layout6TextState s;
  s.BeginLine(proc->leftMargin);
  bool paragraphEnd = true;

  for (;;) {
    const std::uint16_t byte = FetchByte(fb);
    if (byte == kSingleLineEnd || byte == kDoubleLineEnd) {
      OutSpacing(proc, byte == kSingleLineEnd ? VW_SPACING_SINGLE : VW_SPACING_DOUBLE);
      if (s.column != s.leadSpaces) LookAheadWrap6(fb, s.column, paragraphEnd, proc);
      if (paragraphEnd) {
        if (BreakParagraph(proc, s.leadSpaces, s.firstSpaces)) return 0;
        s.firstSpaces = 0;
        s.firstLineOfParagraph = true;
      } else {
        if (!s.lastWasSpace) OutChar(proc, kSpace);
        s.firstLineOfParagraph = false;
      }
      s.BeginLine(proc->leftMargin);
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
