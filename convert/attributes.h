// Character attributes: five bits, kept in step with the host by sending
// only the switches that change.
#pragma once

#include <cstdint>

#include "interface/proc_record.h"

// Attribute bits and the host attribute each stands for.
inline constexpr std::uint8_t kAttrUnderline = 1;     // host 4
inline constexpr std::uint8_t kAttrBold = 2;          // host 2
inline constexpr std::uint8_t kAttrItalic = 4;        // host 3
inline constexpr std::uint8_t kAttrSubscript = 8;     // host 11
inline constexpr std::uint8_t kAttrSuperscript = 16;  // host 10
inline constexpr std::uint8_t kAttrAll = 31;

// Taken for every character that has attribute bytes, so kept inline.
inline std::int16_t AttrBitsFromBytes(std::uint8_t first, std::uint8_t second,
                                      std::uint8_t selector, std::uint8_t& bits) {
  bits |= first & (kAttrUnderline | kAttrBold | kAttrItalic);
  if (selector == 0) {
    bits |= first & (kAttrSubscript | kAttrSuperscript);
  } else {
    // The second attribute byte stores the two script bits crossed over.
    if (second & 0x02) bits |= kAttrSuperscript;
    if (second & 0x04) bits |= kAttrSubscript;
  }
  return 0;
}
std::int16_t SendAllAttributes(ProcRecord* proc);
// Sends the switches of the attributes that differ, updating attrBits.
std::int16_t SwitchAttributes(std::uint8_t wanted, ProcRecord* proc);

// Called for every character: nearly all change nothing, and cost one test.
inline std::int16_t SendAttributeChanges(std::uint8_t wanted, ProcRecord* proc) {
  if (((wanted ^ proc->attrBits) & kAttrAll) != 0) SwitchAttributes(wanted, proc);
  return 0;
}
