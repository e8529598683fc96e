// Paragraph reader of layouts 1 to 3, which guesses its wraps with a look-ahead.
#include "convert/read_layout13_text.h"

#include <array>
#include <cstdint>

#include "convert/attributes.h"
#include "convert/character_run.h"
#include "convert/embedded_command.h"
#include "convert/look_ahead.h"
#include "convert/paragraph_frame.h"
#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/output.h"

namespace {

constexpr std::uint16_t kIgnored = 12;
constexpr std::uint16_t kLineEnd = 13;

struct RemapRange {
  std::uint8_t first;
  std::uint8_t last;
  std::uint8_t result;  // what `first` becomes; the rest of the range follows in order
};

// The third layout stores box-drawing characters, Greek letters and
// mathematical signs in low codes; these put them where code page 437 has them.
constexpr RemapRange kLayout3Remap[] = {
    {0x0F, 0x11, 0xE4}, {0x12, 0x15, 0xEB}, {0x16, 0x19, 0xF0},
    {0x1A, 0x1E, 0xF6}, {0x1F, 0x1F, 0xFE}, {0xB0, 0xB1, 0xB3},
    {0xB2, 0xB8, 0xBF}, {0xB9, 0xBB, 0xD9}, {0xBC, 0xBF, 0xE0},
};

constexpr std::array<std::uint8_t, 256> BuildLayout3Map() {
  std::array<std::uint8_t, 256> map{};
  for (int c = 0; c < 256; ++c) map[c] = static_cast<std::uint8_t>(c);
  for (const RemapRange& r : kLayout3Remap) {
    for (int c = r.first; c <= r.last; ++c) {
      map[c] = static_cast<std::uint8_t>(r.result + (c - r.first));
    }
  }
  return map;
}

constexpr std::array<std::uint8_t, 256> kLayout3Map = BuildLayout3Map();

constexpr StopTable kRunLayouts12 = MakeStopTable(0x80, {kIgnored, kLineEnd, kDocumentEnd});

constexpr RunTable BuildLayout3Run() {
  RunTable table = MakeRunTable(0xC0, {kIgnored, kLineEnd, kDocumentEnd});
  for (std::uint16_t& ch : table) {
    if (ch != kNotInRun) ch = kLayout3Map[ch];
  }
  return table;
}
constexpr RunTable kRunLayout3 = BuildLayout3Run();

// In layout 3 only bytes with both top bits set carry an attribute byte.
constexpr bool CarriesAttribute(std::uint16_t byte, bool layout3) {
  return layout3 ? (byte & 0xC0) == 0xC0 : (byte & 0x80) != 0;
}

// Bits 5-4 of a layout-3 attribute byte say which of the two top bits the
// character keeps.
constexpr std::uint16_t Layout3Character(std::uint16_t byte, std::uint16_t attribute) {
  switch ((attribute >> 4) & 0x03) {
    case 1:
      return byte & 0x7F;
    case 2:
      return byte & 0xBF;
    default:
      return byte == 0xE0 ? byte : byte & 0x3F;
  }
}

// A character with its attribute byte, as a run reads it. Each reader's
// decoder is an object of its own type, so that the run is compiled for it
// with the decoder inlined rather than called through a pointer.
constexpr auto StyledLayouts12 = [](const std::uint8_t* p, std::ptrdiff_t left) -> RunCharacter {
  if ((p[0] & 0x80) == 0 || left < 2) return {};
  return StyledRunCharacter(2, p[1] & kAttrAll, p[0] & 0x7F);
};

// The characters of the bytes 0xC0 to 0xFF by bits 5-4 of their attribute
// byte, remapped.
constexpr std::array<std::array<std::uint8_t, 64>, 4> BuildLayout3Styled() {
  std::array<std::array<std::uint8_t, 64>, 4> table{};
  for (int kind = 0; kind < 4; ++kind) {
    for (int b = 0; b < 64; ++b) {
      const auto byte = static_cast<std::uint16_t>(0xC0 + b);
      table[kind][b] = kLayout3Map[Layout3Character(byte, static_cast<std::uint16_t>(kind << 4))];
    }
  }
  return table;
}
constexpr auto kLayout3Styled = BuildLayout3Styled();

constexpr auto StyledLayout3 = [](const std::uint8_t* p, std::ptrdiff_t left) -> RunCharacter {
  if ((p[0] & 0xC0) != 0xC0 || left < 2) return {};
  return StyledRunCharacter(2, p[1] & 0x0F, kLayout3Styled[(p[1] >> 4) & 0x03][p[0] & 0x3F]);
};

}  // namespace

namespace {

// The next value of the look-ahead; the byte as read is judged, whatever its
// attribute byte says. The layout is a template argument so that the scan
// does not test it at every byte.
template <bool layout3>
struct NextLayout13Value {
  template <typename Source>
  std::uint16_t operator()(Source& in) const {
    const std::uint16_t byte = in.Fetch();
    if (byte == kEndOfData || byte == kLineEnd || byte == kDocumentEnd) return kEndOfData;
    if (CarriesAttribute(byte, layout3)) in.Fetch();
    return byte;
  }
};

// Code 12 counts as a character of the word here; only the line and
// document ends end it.
constexpr WordScanTable kWordScanLayouts12 = MakeWordScanTable(0x80, {kLineEnd, kDocumentEnd});
constexpr WordScanTable kWordScanLayout3 = MakeWordScanTable(0xC0, {kLineEnd, kDocumentEnd});

}  // namespace

std::int16_t LookAheadWrap(FileBuffer* fb, std::int16_t column, bool& paragraphEnd,
                           ProcRecord* proc) {
  if (proc->layoutCode == kLayoutWritingAssistant) {
    MeasureNextWord(fb, column, paragraphEnd, proc, NextLayout13Value<true>{}, kWordScanLayout3,
                    NotWordBytes<TopTwoBitsCarrier, kLineEnd, kDocumentEnd>{});
  } else {
    MeasureNextWord(fb, column, paragraphEnd, proc, NextLayout13Value<false>{}, kWordScanLayouts12,
                    NotWordBytes<TopBitCarrier, kLineEnd, kDocumentEnd>{});
  }
  return 0;
}

std::int16_t ReadLayout13Text(FileBuffer* fb, ProcRecord* proc) {
  if (!BeginRead(fb, proc, ReadStart::kAttributesFirst)) return 0;

  const bool layout3 = proc->layoutCode == kLayoutWritingAssistant;
  std::int16_t column = proc->leftMargin;
  std::int16_t leadSpaces = 0;
  std::int16_t firstSpaces = 0;
  bool blankSoFar = true;
  bool lastWasSpace = false;
  bool paragraphEnd = true;
  bool firstLineOfParagraph = true;

  for (;;) {
    if (!blankSoFar) {
      const std::int16_t sent =
          layout3 ? SendCharacterRun(fb, proc, kRunLayout3, StyledLayout3, lastWasSpace)
                  : SendCharacterRun(fb, proc, kRunLayouts12, StyledLayouts12, lastWasSpace);
      column = static_cast<std::int16_t>(column + sent);
    }
    const std::uint16_t byte = FetchByte(fb);
    if (byte == kIgnored) continue;
    // Text that stops before its end code ends the document all the same.
    if (byte == kDocumentEnd || byte == kEndOfData) return EndDocument(proc);

    if (byte == kLineEnd) {
      // The line end just after the header belongs to no line of the text.
      if (proc->firstLine != 0) {
        proc->firstLine = 0;
        continue;
      }
      if (blankSoFar) {
        // A line of nothing but spaces keeps its spaces as command text and
        // is measured by them alone.
        column = 0;
        for (std::int16_t i = 0; i < leadSpaces; ++i) {
          OutCharKind(proc, kSpace, VW_CHAR_KIND_COMMAND);
          column = Increment(column);
        }
        leadSpaces = 0;
      }
      if (column != leadSpaces) LookAheadWrap(fb, column, paragraphEnd, proc);
      if (paragraphEnd) {
        if (blankSoFar) firstSpaces = leadSpaces = 0;
        if (BreakParagraph(proc, leadSpaces, firstSpaces)) return 0;
        firstSpaces = 0;
        firstLineOfParagraph = true;
      } else {
        if (!lastWasSpace) OutChar(proc, kSpace);
        firstLineOfParagraph = false;
      }
      column = proc->leftMargin;
      leadSpaces = 0;
      blankSoFar = true;
      paragraphEnd = true;
      lastWasSpace = false;
      continue;
    }

    std::uint8_t bits = 0;
    std::uint16_t ch = byte;
    if (CarriesAttribute(byte, layout3)) {
      const std::uint16_t attribute = FetchByte(fb);
      if (attribute == kEndOfData) return EndDocument(proc);
      if (layout3) {
        ch = Layout3Character(byte, attribute);
        AttrBitsFromBytes(static_cast<std::uint8_t>(attribute & 0x0F), 0, 0, bits);
      } else {
        ch = byte & 0x7F;
        AttrBitsFromBytes(static_cast<std::uint8_t>(attribute), 0, 0, bits);
      }
    }
    if (layout3) ch = kLayout3Map[ch];
    SendAttributeChanges(bits, proc);

    if (ch == kSpace) {
      lastWasSpace = true;
      if (blankSoFar) {
        leadSpaces = Increment(leadSpaces);
        if (firstLineOfParagraph) firstSpaces = Increment(firstSpaces);
        column = Increment(column);
      } else {
        OutChar(proc, kSpace);
        column = Increment(column);
      }
      continue;
    }
    lastWasSpace = false;
    blankSoFar = false;
    if (ch == kStar && SendEmbeddedCommand(fb, column, proc)) continue;
    OutChar(proc, ch);
    column = Increment(column);
  }
}
