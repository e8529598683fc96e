// Runs of ordinary characters sent straight from the block in hand: the
// characters that follow one another on a line that already holds text,
// none of them a code or a '*'. Such a character needs nothing but its
// OutChar, and the attribute switches when it wants other attributes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "convert/attributes.h"
#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/output.h"

// A character as a run reads it from the bytes in hand.
struct RunCharacter {
  std::uint8_t size;  // bytes it takes, its attribute bytes included; 0: it ends the run
  std::uint8_t bits;  // the attribute bits it wants
  std::uint16_t ch;   // the character (255 a hard space, sent as a space)
};

// For the bytes without attribute bytes: the character each stands for, or
// kNotInRun.
using RunTable = std::array<std::uint16_t, 256>;
inline constexpr std::uint16_t kNotInRun = 0x100;

// Bytes below `limit` stand for themselves, but for the codes given and '*'.
// The mark after the block in hand ends every run.
constexpr RunTable MakeRunTable(int limit, std::initializer_list<std::uint8_t> codes) {
  RunTable table{};
  for (int b = 0; b < 256; ++b) table[b] = b < limit ? static_cast<std::uint16_t>(b) : kNotInRun;
  for (std::uint8_t code : codes) table[code] = kNotInRun;
  table[kStar] = kNotInRun;
  table[kBlockEndMark] = kNotInRun;
  return table;
}

// Where every byte in a run stands for itself: 1 for the bytes that end a
// run. The byte is then its own character, with no second load to find it.
using StopTable = std::array<std::uint8_t, 256>;

constexpr StopTable MakeStopTable(int limit, std::initializer_list<std::uint8_t> codes) {
  const RunTable run = MakeRunTable(limit, codes);
  StopTable table{};
  for (int b = 0; b < 256; ++b) table[b] = run[b] == kNotInRun ? 1 : 0;
  return table;
}

// The character a byte without attribute bytes stands for in a run, or
// kNotInRun.
inline std::uint16_t PlainCharacter(const RunTable& table, std::uint8_t byte) {
  return table[byte];
}
inline std::uint16_t PlainCharacter(const StopTable& table, std::uint8_t byte) {
  return table[byte] != 0 ? kNotInRun : byte;
}

// A character with attribute bytes joins a run unless it is a '*'.
inline RunCharacter StyledRunCharacter(std::uint8_t size, std::uint8_t bits, std::uint16_t ch) {
  return {static_cast<std::uint8_t>(ch == kStar ? 0 : size), bits, ch};
}

// Sends, one OutChar each, the characters of the run that stands next in
// the block in hand, then moves the buffer past them at once. A byte that
// the table gives a character is one by itself and wants every attribute
// off; for any other, styled(p, left) reads the character with attribute
// bytes at p, `left` bytes in hand from p on, or ends the run. A character
// that wants other attributes has them switched first, as the readers
// would. Gives the number of characters sent; lastWasSpace tells whether
// the last of them was a space (it is left alone when none was sent).
template <typename Table, typename Styled>
inline std::int16_t SendCharacterRun(FileBuffer* fb, ProcRecord* proc, const Table& table,
                                     Styled styled, bool& lastWasSpace) {
  if (fb->remaining <= 0) return 0;
  const std::uint8_t* const begin = fb->bufferData + fb->cursor;
  const std::uint8_t* const end = begin + fb->remaining;
  const OutCharFn out = SlotRoutine<OutCharFn>(proc, VW_OUT_CHAR);
  const VwHostWord user1 = proc->user1;
  const VwHostWord user2 = proc->user2;
  // Only SwitchAttributes changes attrBits while the run goes on.
  std::uint8_t have = proc->attrBits & kAttrAll;
  const std::uint8_t* p = begin;
  std::int32_t count = 0;
  std::uint16_t last = 0;
  for (;;) {
    if (have == 0) {
      // The common case: plain text with every attribute off. The mark
      // after the block ends the loop, which so tests one table entry a byte.
      const std::uint8_t* const plain = p;
      for (std::uint16_t ch; (ch = PlainCharacter(table, *p)) != kNotInRun; ++p) {
        out(ch, user1, user2);
      }
      if (p != plain) {
        count += static_cast<std::int32_t>(p - plain);
        last = PlainCharacter(table, p[-1]);
      }
    }
    if (p == end) break;
    RunCharacter c{1, 0, PlainCharacter(table, *p)};
    if (c.ch == kNotInRun) {
      c = styled(p, end - p);
      if (c.size == 0) break;
    }
    if (c.bits != have) {
      SwitchDifferingAttributes(c.bits, proc);
      have = proc->attrBits & kAttrAll;
    }
    out(c.ch == kHardSpace ? kSpace : c.ch, user1, user2);
    last = c.ch;
    p += c.size;
    ++count;
  }
  if (count == 0) return 0;
  lastWasSpace = last == kSpace;
  const auto used = static_cast<std::int16_t>(p - begin);
  fb->cursor += static_cast<std::uint32_t>(used);
  fb->remaining = static_cast<std::int16_t>(fb->remaining - used);
  return static_cast<std::int16_t>(count);
}
