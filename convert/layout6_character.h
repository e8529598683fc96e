// A character of First Choice text, with the attribute bytes that follow it.
#pragma once

#include <cstdint>

#include "convert/attributes.h"
#include "input/file_buffer.h"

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

// Sent as a space, but text to every rule that tells spaces from text.
inline constexpr std::uint16_t kHardSpace = 255;
