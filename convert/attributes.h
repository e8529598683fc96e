// Character attributes: five bits, kept in step with the host by sending
// only the switches that change.
#pragma once

#include <bit>
#include <cstdint>

#include "interface/output.h"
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

// The host attribute of each attribute bit, by the bit's position.
inline constexpr std::int32_t kHostAttributeOfBit[] = {
    VW_ATTR_UNDERLINE, VW_ATTR_BOLD, VW_ATTR_ITALIC, VW_ATTR_SUBSCRIPT, VW_ATTR_SUPERSCRIPT,
};

// Brings the host in line with wanted, which must differ from attrBits. A
// styled word begins or ends by one attribute nearly always, so that switch
// is sent here, without the call and the loop of SwitchAttributes; where
// more differ, the order they go in is SwitchAttributes' to keep.
inline void SwitchDifferingAttributes(std::uint8_t wanted, ProcRecord* proc) {
  const unsigned differ = (wanted ^ proc->attrBits) & kAttrAll;
  if ((differ & (differ - 1)) != 0) {
    SwitchAttributes(wanted, proc);
    return;
  }
  // The record already holds the new state when the host hears of it.
  proc->attrBits = static_cast<std::uint8_t>(proc->attrBits ^ differ);
  OutAttr(proc, kHostAttributeOfBit[std::countr_zero(differ)], (wanted & differ) != 0 ? 1 : 0);
}

// Called for every character: nearly all change nothing, and cost one test.
inline std::int16_t SendAttributeChanges(std::uint8_t wanted, ProcRecord* proc) {
  if (((wanted ^ proc->attrBits) & kAttrAll) != 0) SwitchDifferingAttributes(wanted, proc);
  return 0;
}
