// The look-ahead at a line end of the readers that must guess their wraps:
// would the next line's first word have fitted after this line?
#pragma once

#include <cstdint>

#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/proc_record.h"

// The bytes of the block in hand from the cursor on, read without moving
// the buffer. Running out of them is noted and ends the scan.
struct BlockInHand {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool ranOut = false;
  std::uint16_t Fetch() {
    if (p == end) {
      ranOut = true;
      return kEndOfData;
    }
    return *p++;
  }
};

// The buffer itself, refilling from the host as it must.
struct WholeBuffer {
  FileBuffer* fb;
  std::uint16_t Fetch() { return FetchByte(fb); }
};

// The length of the next line's first word, counted no further than one
// past `room`.
template <typename Source, typename NextValue>
std::int32_t CountNextWord(Source& in, std::int32_t room, NextValue& next) {
  std::int32_t count = 0;
  bool inLeadingSpaces = true;
  for (;;) {
    const std::uint16_t value = next(in);
    if (value == kEndOfData) break;
    if (value == kSpace) {
      if (inLeadingSpaces) continue;
      break;
    }
    inLeadingSpaces = false;
    if (++count > room) break;
  }
  return count;
}

// next(source) fetches the next value of the scan, past any attribute
// bytes, or kEndOfData where the next line holds no more word. The word fits
// when column plus its length is not beyond rightMargin; if it does not fit,
// paragraphEnd is cleared. The buffer is left where it was. The block in
// hand nearly always holds the word, and is scanned without moving the
// buffer; a word that runs past its end is measured again through the
// buffer, which seeks back afterwards.
template <typename NextValue>
void MeasureNextWord(FileBuffer* fb, std::int16_t column, bool& paragraphEnd, ProcRecord* proc,
                     NextValue next) {
  // Once the word is known not to fit the answer is settled, so a long next
  // line is not scanned to its end.
  const std::int32_t room = static_cast<std::int32_t>(proc->rightMargin) - column;
  std::int32_t count = 0;
  bool measured = false;
  if (fb->remaining > 0) {
    const std::uint8_t* const at = fb->bufferData + fb->cursor;
    BlockInHand block{at, at + fb->remaining};
    count = CountNextWord(block, room, next);
    measured = !block.ranOut;
  }
  if (!measured) {
    const std::uint32_t start = BufferTell(fb);
    WholeBuffer whole{fb};
    count = CountNextWord(whole, room, next);
    BufferSeek(fb, start);
  }
  if (count != 0 && count > room) paragraphEnd = false;
}
