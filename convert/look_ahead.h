// The look-ahead at a line end of the readers that must guess their wraps:
// would the next line's first word have fitted after this line?
#pragma once

#include <cstdint>

#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/proc_record.h"

// next(fb) fetches the next value of the scan, past any attribute bytes, or
// kEndOfData where the next line holds no more word. The word fits when
// column plus its length is not beyond rightMargin; if it does not fit,
// paragraphEnd is cleared. The buffer is left where it was.
template <typename NextValue>
void MeasureNextWord(FileBuffer* fb, std::int16_t column, bool& paragraphEnd, ProcRecord* proc,
                     NextValue next) {
  const std::uint32_t start = BufferTell(fb);
  // Once the word is known not to fit the answer is settled, so a long next
  // line is not scanned to its end.
  const std::int32_t room = static_cast<std::int32_t>(proc->rightMargin) - column;
  std::int32_t count = 0;
  bool inLeadingSpaces = true;
  for (;;) {
    const std::uint16_t value = next(fb);
    if (value == kEndOfData) break;
    if (value == kSpace) {
      if (inLeadingSpaces) continue;
      break;
    }
    inLeadingSpaces = false;
    if (++count > room) break;
  }
  BufferSeek(fb, start);
  if (count != 0 && count > room) paragraphEnd = false;
}
