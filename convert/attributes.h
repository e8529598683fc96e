// Character attributes: five bits, kept in step with the host by sending
// only the switches that change.
#pragma once

#include <cstdint>

struct ProcRecord;

// Attribute bits and the host attribute each stands for.
inline constexpr std::uint8_t kAttrUnderline = 1;     // host 4
inline constexpr std::uint8_t kAttrBold = 2;          // host 2
inline constexpr std::uint8_t kAttrItalic = 4;        // host 3
inline constexpr std::uint8_t kAttrSubscript = 8;     // host 11
inline constexpr std::uint8_t kAttrSuperscript = 16;  // host 10

std::int16_t AttrBitsFromBytes(std::uint8_t first, std::uint8_t second, std::uint8_t selector,
                               std::uint8_t& bits);
std::int16_t SendAllAttributes(ProcRecord* proc);
std::int16_t SendAttributeChanges(std::uint8_t wanted, ProcRecord* proc);
