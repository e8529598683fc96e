// A character of First Choice text, with the attribute bytes that follow it.
#pragma once

#include <cstdint>

#include "convert/attributes.h"
#include "convert/character_run.h"
#include "convert/embedded_command.h"
#include "convert/paragraph_frame.h"
#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/output.h"

// Takes the character that begins with byte and brings the host's attributes
// in line with it. kEndOfData when the data ends inside its attribute bytes.
inline std::uint16_t ReadLayout6Character(FileBuffer* fb, std::uint16_t byte, ProcRecord* proc) {
  std::uint8_t bits = 0;
  if (byte & 0x80) {
    const std::uint16_t a1 = FetchByte(fb);
    if (a1 == kEndOfData) return kEndOfData;
    std::uint16_t a2 = 0;
    if (a1 & 0x40) {
      a2 = FetchByte(fb);
      if (a2 == kEndOfData) return kEndOfData;
    }
    // Without bit 3 of the first attribute byte the top bit only announces it.
    if ((a1 & 0x08) == 0) byte &= 0x7F;
    AttrBitsFromBytes(static_cast<std::uint8_t>(a1), static_cast<std::uint8_t>(a2), 1, bits);
  }
  SendAttributeChanges(bits, proc);
  return byte;
}

// What both generations' readers keep of the line and the paragraph they are in.
struct Layout6TextState {
  std::int16_t column = 0;  // leftMargin plus every character handled on the line
  std::int16_t leadSpaces = 0;
  std::int16_t firstSpaces = 0;
  bool blankSoFar = true;
  bool lastWasSpace = false;
  bool firstLineOfParagraph = true;

  void BeginLine(std::int16_t leftMargin) {
    column = leftMargin;
    leadSpaces = 0;
    blankSoFar = true;
    lastWasSpace = false;
  }
};

// The character with attribute bytes that begins at p, read from the block
// in hand (`left` bytes from p on); size 0 when p holds no such character,
// or its attribute bytes lie beyond the block.
inline RunCharacter Layout6CharacterInHand(const std::uint8_t* p, std::ptrdiff_t left) {
  if ((p[0] & 0x80) == 0 || left < 2) return {};
  const std::uint8_t a1 = p[1];
  std::uint8_t a2 = 0;
  std::uint8_t size = 2;
  if (a1 & 0x40) {
    if (left < 3) return {};
    a2 = p[2];
    size = 3;
  }
  std::uint8_t bits = 0;
  AttrBitsFromBytes(a1, a2, 1, bits);
  return {size, bits, static_cast<std::uint16_t>((a1 & 0x08) ? p[0] : p[0] & 0x7F)};
}

// Where the line already holds text, sends the run of ordinary characters
// that stands next in the block in hand.
inline void TakeLayout6Run(FileBuffer* fb, const StopTable& table, Layout6TextState& s,
                           ProcRecord* proc) {
  if (s.blankSoFar) return;
  auto styled = [](const std::uint8_t* p, std::ptrdiff_t left) -> RunCharacter {
    const RunCharacter c = Layout6CharacterInHand(p, left);
    return StyledRunCharacter(c.size, c.bits, c.ch);
  };
  s.column = static_cast<std::int16_t>(s.column +
                                       SendCharacterRun(fb, proc, table, styled, s.lastWasSpace));
}

// Handles a decoded character of a text line: leading spaces are counted, not
// sent; a '*' may open a command; 255 goes out as a space but counts as text.
inline void TakeLayout6Character(FileBuffer* fb, std::uint16_t ch, Layout6TextState& s,
                                 ProcRecord* proc) {
  if (ch == kSpace) {
    s.lastWasSpace = true;
    if (s.blankSoFar) {
      s.leadSpaces = Increment(s.leadSpaces);
      if (s.firstLineOfParagraph) s.firstSpaces = Increment(s.firstSpaces);
    } else {
      OutChar(proc, kSpace);
    }
    s.column = Increment(s.column);
    return;
  }
  s.lastWasSpace = false;
  s.blankSoFar = false;
  if (ch == kStar && SendEmbeddedCommand(fb, s.column, proc)) return;
  OutChar(proc, ch == kHardSpace ? kSpace : ch);
  s.column = Increment(s.column);
}
