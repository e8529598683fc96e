// The look-ahead at a line end of the readers that must guess their wraps:
// would the next line's first word have fitted after this line?
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "convert/byte_words.h"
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

// What a byte is to the quick scan of the look-ahead: a character of a
// word by itself, the end of a word (a space, or a code that ends the line
// or the document), or anything else (a byte with attribute bytes), which
// leaves the measure to the full scan.
inline constexpr std::uint8_t kWordByte = 0;
inline constexpr std::uint8_t kWordEnd = 1;
inline constexpr std::uint8_t kOtherByte = 2;
using WordScanTable = std::array<std::uint8_t, 256>;

// Bytes from `carrierFrom` on carry attribute bytes; `ends` are the codes
// that end the next line's text.
constexpr WordScanTable MakeWordScanTable(int carrierFrom,
                                          std::initializer_list<std::uint8_t> ends) {
  WordScanTable table{};
  for (int b = 0; b < 256; ++b) table[b] = b < carrierFrom ? kWordByte : kOtherByte;
  table[kSpace] = kWordEnd;
  for (std::uint8_t code : ends) table[code] = kWordEnd;
  return table;
}

// The bytes of the layouts of this reader that are not a plain character
// of a word: a space, one of the codes that end the next line's text, or a
// byte that `carrier` marks as carrying attribute bytes.
template <typename Carrier, std::uint8_t... ends>
struct NotWordBytes {
  std::uint64_t operator()(std::uint64_t w) const {
    return Carrier{}(w) | BytesEqual(w, kSpace) | (BytesEqual(w, ends) | ...);
  }
};
// The top bit set.
struct TopBitCarrier {
  std::uint64_t operator()(std::uint64_t w) const { return w & kTopBits; }
};
// The two top bits set.
struct TopTwoBitsCarrier {
  std::uint64_t operator()(std::uint64_t w) const { return w & (w << 1) & kTopBits; }
};

// The length of the word of plain bytes that begins at q, from the 16 bytes
// there: 0 when q holds no such byte, -1 when all 16 are.
template <typename NotWord>
inline int PlainWordLength(const std::uint8_t* q, NotWord notWord) {
  const std::uint64_t a = notWord(LoadWord(q));
  if (a != 0) return std::countr_zero(a) >> 3;
  const std::uint64_t b = notWord(LoadWord(q + 8));
  if (b != 0) return 8 + (std::countr_zero(b) >> 3);
  return -1;
}

// next(source) fetches the next value of the scan, past any attribute
// bytes, or kEndOfData where the next line holds no more word. The word fits
// when column plus its length is not beyond rightMargin; if it does not fit,
// paragraphEnd is cleared. The buffer is left where it was. The block in
// hand nearly always holds the word, and is scanned without moving the
// buffer; a word that runs past its end is measured again through the
// buffer, which seeks back afterwards. Before either, a quick scan over
// the table `kinds` measures the common next line, one that opens with a
// word of plain bytes, at a load and a test per byte.
template <typename NextValue, typename NotWord>
void MeasureNextWord(FileBuffer* fb, std::int16_t column, bool& paragraphEnd, ProcRecord* proc,
                     NextValue next, const WordScanTable& kinds, NotWord notWord) {
  // Once the word is known not to fit the answer is settled, so a long next
  // line is not scanned to its end.
  const std::int32_t room = static_cast<std::int32_t>(proc->rightMargin) - column;
  std::int32_t count = 0;
  bool measured = false;
  if (fb->remaining > 0) {
    const std::uint8_t* const at = fb->bufferData + fb->cursor;
    const std::uint8_t* const end = at + fb->remaining;
    // The count the full scan stops at: one past the room, and at least 1.
    const std::int32_t cap = room < 0 ? 1 : room + 1;
    const std::uint8_t* const stop = end - at > cap ? at + cap : end;
    const std::uint8_t* q = at;
    // Nearly every next line opens with a word of fewer than 16 plain
    // bytes, measured here without a loop whose end the processor would
    // have to guess.
    const int length = end - at >= 16 ? PlainWordLength(at, notWord) : 0;
    if (length > 0) {
      q = at + (length < cap ? length : cap);
    } else {
      while (q != stop && kinds[*q] == kWordByte) ++q;
    }
    if (q - at == cap || (q != at && q != end && kinds[*q] == kWordEnd)) {
      count = static_cast<std::int32_t>(q - at);
      measured = true;
    } else {
      BlockInHand block{at, end};
      count = CountNextWord(block, room, next);
      measured = !block.ranOut;
    }
  }
  if (!measured) {
    const std::uint32_t start = BufferTell(fb);
    WholeBuffer whole{fb};
    count = CountNextWord(whole, room, next);
    BufferSeek(fb, start);
  }
  if (count != 0 && count > room) paragraphEnd = false;
}
