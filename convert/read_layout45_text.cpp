// Paragraph reader of layouts 4 and 5, whose line codes tell wraps and spacing.
#include "convert/read_layout45_text.h"

#include <cstdint>

#include "convert/attributes.h"
#include "convert/character_run.h"
#include "convert/embedded_command.h"
#include "convert/paragraph_frame.h"
#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/output.h"
#include "open/skip_record7.h"

namespace {

// Line codes; inside a line each of them also ends it.
constexpr std::uint16_t kCodeWrapped = 0;
constexpr std::uint16_t kCodeSingle = 1;
constexpr std::uint16_t kCodeDoubleHold = 2;
constexpr std::uint16_t kCodeDouble = 3;
constexpr std::uint16_t kIgnored = 12;
constexpr RunTable kRun = MakeRunTable(0x80, {kCodeWrapped, kCodeSingle, kCodeDoubleHold,
                                              kCodeDouble, kRecordStart, kIgnored, kDocumentEnd});

// A character with its attribute byte, as a run reads it (an object, so
// that the run is compiled with it inlined).
constexpr auto StyledCharacter = [](const std::uint8_t* p, std::ptrdiff_t left) -> RunCharacter {
  if ((p[0] & 0x80) == 0 || left < 2) return {};
  // Bit 6 of the attribute byte keeps the top bit in the character.
  const std::uint8_t attribute = p[1];
  return StyledRunCharacter(2, attribute & kAttrAll, (attribute & 0x40) ? p[0] : p[0] & 0x7F);
};

// spacingState: 1 after line code 2, 2 while the rest of such a line is dropped.
constexpr std::uint8_t kHolding = 1;
constexpr std::uint8_t kDropping = 2;

// lineStartState
constexpr std::uint8_t kInText = 0;
constexpr std::uint8_t kAtStart = 1;
constexpr std::uint8_t kAfterRecord = 2;

}  // namespace

std::int16_t ReadLayout45Text(FileBuffer* fb, ProcRecord* proc) {
  if (!BeginRead(fb, proc, ReadStart::kMarginsFirst)) return 0;

  bool firstLineOfParagraph = true;
  std::int16_t firstSpaces = 0;

  for (;;) {
    std::int16_t column = proc->leftMargin;
    std::int16_t leadSpaces = 0;
    std::uint8_t lineStartState = kAtStart;
    bool paragraphEnd = false;

    switch (FetchByte(fb)) {
      case kCodeWrapped:
        proc->spacingState = 0;
        break;
      case kCodeSingle:
        OutSpacing(proc, VW_SPACING_SINGLE);
        proc->spacingState = 0;
        paragraphEnd = true;
        break;
      case kCodeDoubleHold:
        proc->spacingState = kHolding;
        break;
      case kCodeDouble:
        OutSpacing(proc, VW_SPACING_DOUBLE);
        proc->spacingState = 0;
        paragraphEnd = true;
        break;
      case kEndOfData:
        return EndDocument(proc);
      default:
        // A line without a code: its first byte is already content.
        StepBack(fb);
        break;
    }

    bool lineOpen = true;
    while (lineOpen) {
      if (lineStartState == kInText && proc->spacingState < kDropping) {
        bool lastWasSpace = false;  // this reader does not need it
        column = static_cast<std::int16_t>(
            column + SendCharacterRun(fb, proc, kRun, StyledCharacter, lastWasSpace));
      }
      const std::uint16_t byte = FetchByte(fb);
      switch (byte) {
        case kCodeWrapped:
          StepBack(fb);
          lineOpen = false;
          continue;
        case kCodeSingle:
          OutSpacing(proc, VW_SPACING_SINGLE);
          StepBack(fb);
          lineOpen = false;
          continue;
        case kCodeDouble:
          OutSpacing(proc, VW_SPACING_DOUBLE);
          [[fallthrough]];
        case kCodeDoubleHold:
          // Inside a line opened by code 2 the first such byte starts the
          // dropped part; any other ends the line as the next line's code.
          if (proc->spacingState == kHolding) {
            proc->spacingState = kDropping;
          } else {
            StepBack(fb);
            lineOpen = false;
          }
          continue;
        case kRecordStart:
          SkipRecord7(proc);
          if (lineStartState == kAtStart) lineStartState = kAfterRecord;
          continue;
        case kIgnored:
          continue;
        case kDocumentEnd:
        case kEndOfData:
          // Text that stops before its end code ends the document all the same.
          return EndDocument(proc);
        default:
          break;
      }

      std::uint8_t bits = 0;
      std::uint16_t ch = byte;
      if (byte & 0x80) {
        const std::uint16_t attribute = FetchByte(fb);
        if (attribute == kEndOfData) return EndDocument(proc);
        // Bit 6 of the attribute byte says whether the top bit belongs to the character.
        if ((attribute & 0x40) == 0) ch = byte & 0x7F;
        AttrBitsFromBytes(static_cast<std::uint8_t>(attribute), 0, 0, bits);
      }
      SendAttributeChanges(bits, proc);
      if (proc->spacingState >= kDropping) continue;

      if (ch == kSpace) {
        if (lineStartState == kAtStart) {
          leadSpaces = Increment(leadSpaces);
          if (firstLineOfParagraph) firstSpaces = Increment(firstSpaces);
        } else {
          OutChar(proc, kSpace);
        }
        column = Increment(column);
        continue;
      }
      lineStartState = kInText;
      if (ch == kHardSpace) {
        OutChar(proc, kSpace);
        column = Increment(column);
        continue;
      }
      if (ch == kStar && SendEmbeddedCommand(fb, column, proc)) continue;
      OutChar(proc, ch);
      column = Increment(column);
    }

    if (lineStartState != kInText) {
      // A line that sent no text keeps its spaces as command text and ends
      // its paragraph whatever its code said.
      for (std::int16_t i = 0; i < leadSpaces; ++i) OutCharKind(proc, kSpace, VW_CHAR_KIND_COMMAND);
      leadSpaces = 0;
      paragraphEnd = true;
    }
    firstLineOfParagraph = false;
    if (!paragraphEnd) {
      OutChar(proc, kSpace);
      continue;
    }
    if (lineStartState != kInText) leadSpaces = firstSpaces = 0;
    if (firstSpaces > 0 || leadSpaces > 0 || leadSpaces != proc->lastIndent) {
      OutIndents(proc, leadSpaces * VW_TWIPS_PER_COLUMN, 0, firstSpaces * VW_TWIPS_PER_COLUMN);
      proc->lastIndent = leadSpaces;
    }
    if (OutBreak(proc, VW_BREAK_PARAGRAPH) == 1 && proc->inRegion == 0) return 0;
    firstLineOfParagraph = true;
    firstSpaces = 0;
  }
}
