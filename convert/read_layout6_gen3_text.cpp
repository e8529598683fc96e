// Paragraph reader of First Choice generation 3: flagged lines and ruler lines.
#include "convert/read_layout6_gen3_text.h"

#include "convert/attributes.h"
#include "convert/byte_words.h"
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

// Where the text run stopped: inside a line, at the first flag byte of a
// line, or at a paragraph break where the host asked to stop.
enum class RunEnd { kInLine, kAtLineStart, kHostStop };

// The line end: a joining space, or the paragraph's indents and break.
// True when the host asked to stop.
bool EndTextLine(ProcRecord* proc, Layout6TextState& s, bool paragraphEnd) {
  s.firstLineOfParagraph = false;
  if (!paragraphEnd) {
    // A line of nothing but spaces is joined by a space of its own.
    if (!s.lastWasSpace || s.blankSoFar) OutChar(proc, kSpace);
    return false;
  }
  if (BreakParagraph(proc, s.leadSpaces, s.firstSpaces)) return true;
  s.firstSpaces = 0;
  s.firstLineOfParagraph = true;
  return false;
}

// Reads text lines straight from the block in hand, line ends, the flag
// bytes of ordinary text lines and leading spaces included, so that the
// host's calls go on from line to line without a return to the reader's
// byte loop. It leaves the block only where the bytes in hand run out or
// where something other than characters, attribute switches, counted
// spaces and paragraph breaks comes: a '*', the document end, a ruler or
// page-break line, a line of three or more flag bytes. The column count
// feeds only embedded commands, which count into it and never read it, so
// it is not kept here.
RunEnd RunTextLines(FileBuffer* fb, ProcRecord* proc, Layout6TextState& s, bool& paragraphEnd) {
  if (fb->remaining <= 0) return RunEnd::kInLine;
  const std::uint8_t* p = fb->bufferData + fb->cursor;
  const std::uint8_t* const end = p + fb->remaining;
  const OutCharFn out = SlotRoutine<OutCharFn>(proc, VW_OUT_CHAR);
  const VwHostWord user1 = proc->user1;
  const VwHostWord user2 = proc->user2;
  // Only attribute switches change attrBits while the run goes on.
  std::uint8_t have = proc->attrBits & kAttrAll;
  RunEnd how = RunEnd::kInLine;
  auto wantAttributes = [&](std::uint8_t bits) {
    if (bits != have) {
      SwitchDifferingAttributes(bits, proc);
      have = bits;
    }
  };
  for (;;) {
    // The leading spaces of a line, counted and not sent: up to eight plain
    // ones at once, without a loop whose end would be guessed at every
    // indented line, then one at a time.
    if (s.blankSoFar && have == 0 && end - p >= 8) {
      const int spaces = LeadingBytesEqual(p, kSpace);
      if (spaces > 0) {
        p += spaces;
        s.lastWasSpace = true;
        s.leadSpaces = static_cast<std::int16_t>(s.leadSpaces + spaces);
        if (s.firstLineOfParagraph)
          s.firstSpaces = static_cast<std::int16_t>(s.firstSpaces + spaces);
      }
    }
    while (s.blankSoFar) {
      if (p == end) goto leave;
      RunCharacter c{1, 0, *p};
      if (c.ch & 0x80) {
        c = Layout6CharacterInHand(p, end - p);
        if (c.size == 0 || c.ch == kStar) goto leave;
      } else if (c.ch == kLineEnd) {
        goto lineEnd;
      } else if (c.ch == kDocumentEnd || c.ch == kStar) {
        goto leave;
      }
      wantAttributes(c.bits);
      p += c.size;
      if (c.ch == kSpace) {
        s.lastWasSpace = true;
        s.leadSpaces = Increment(s.leadSpaces);
        if (s.firstLineOfParagraph) s.firstSpaces = Increment(s.firstSpaces);
        continue;
      }
      s.lastWasSpace = false;
      s.blankSoFar = false;
      out(c.ch == kHardSpace ? kSpace : c.ch, user1, user2);
    }
    // The rest of the line.
    for (;;) {
      if (have == 0) {
        const std::uint8_t* const plain = p;
        for (; kRun[*p] == 0; ++p) out(*p, user1, user2);
        if (p != plain) s.lastWasSpace = p[-1] == kSpace;
      }
      if (p == end) goto leave;
      const std::uint8_t byte = *p;
      if (byte & 0x80) {
        const RunCharacter c = Layout6CharacterInHand(p, end - p);
        if (c.size == 0 || c.ch == kStar) goto leave;
        wantAttributes(c.bits);
        out(c.ch == kHardSpace ? kSpace : c.ch, user1, user2);
        s.lastWasSpace = c.ch == kSpace;
        p += c.size;
        continue;
      }
      if (byte == kLineEnd) break;
      if (byte == kDocumentEnd || byte == kStar) goto leave;
      // A plain character after styled ones.
      wantAttributes(0);
    }
  lineEnd:
    ++p;
    if (paragraphEnd) {
      fb->cursor = static_cast<std::uint32_t>(p - fb->bufferData);
      fb->remaining = static_cast<std::int16_t>(end - p);
    }
    if (EndTextLine(proc, s, paragraphEnd)) return RunEnd::kHostStop;
    s.BeginLine(proc->leftMargin);
    paragraphEnd = false;
    how = RunEnd::kAtLineStart;
    // The flag bytes of an ordinary text line: one, or two with the
    // paragraph end in the second, told apart without a branch, as they
    // change from line to line where the paragraphs end.
    if (end - p < 2) goto leave;
    {
      const unsigned flag = p[0];
      const unsigned second = p[1];
      if (flag == kDocumentEnd || (flag & (kFlagText | kFlagPageBreak)) == kFlagPageBreak)
        goto leave;
      const unsigned more = (flag >> 6) & 1;
      if ((more & (second >> 6)) != 0) goto leave;
      paragraphEnd = (more & second & kFlagParagraphEnd) != 0;
      p += 1 + more;
    }
    how = RunEnd::kInLine;
  }
leave:
  fb->cursor = static_cast<std::uint32_t>(p - fb->bufferData);
  fb->remaining = static_cast<std::int16_t>(end - p);
  return how;
}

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
  bool paragraphEnd = false;

  for (;;) {
    // The column count is kept only for embedded commands.
    s.BeginLine(proc->leftMargin);
    paragraphEnd = false;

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

    // The characters of the line, and of the lines after it as long as the
    // run can take them.
    for (;;) {
      const RunEnd run = RunTextLines(fb, proc, s, paragraphEnd);
      if (run == RunEnd::kHostStop) return 0;
      if (run == RunEnd::kAtLineStart) break;
      const std::uint16_t byte = FetchByte(fb);
      if (byte == kLineEnd) {
        if (EndTextLine(proc, s, paragraphEnd)) return 0;
        break;
      }
      // The end of the data closes the document as its end code would.
      const std::uint16_t ch = byte == kDocumentEnd || byte == kEndOfData
                                   ? kEndOfData
                                   : ReadLayout6Character(fb, byte, proc);
      if (ch == kEndOfData) return EndDocument(proc);
      TakeLayout6Character(fb, ch, s, proc);
    }
  }
}
