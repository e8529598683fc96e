// Eight bytes of the block at a time, in a 64-bit word: the tests the
// readers make of every byte, made of all eight at once without a branch.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kTopBits = 0x8080808080808080ull;

// The eight bytes from p on; the first is the lowest (the filter is built
// for little-endian machines only).
inline std::uint64_t LoadWord(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Bit 7 of each byte set where the byte is 0. Only the lowest set bit is
// sure: a borrow may set bits above it that mean nothing, which is all the
// scans that look for the first such byte ask of it.
inline std::uint64_t ZeroBytes(std::uint64_t x) { return (x - kEachByte) & ~x & kTopBits; }
inline std::uint64_t BytesEqual(std::uint64_t w, std::uint8_t value) {
  return ZeroBytes(w ^ (kEachByte * value));
}

// How many of the eight bytes from p on, from the first, are `value`.
inline int LeadingBytesEqual(const std::uint8_t* p, std::uint8_t value) {
  const std::uint64_t x = LoadWord(p) ^ (kEachByte * value);
  const std::uint64_t low = ~kTopBits;
  // Bit 7 of each byte set where the byte differs, exactly, with no carry
  // from one byte to the next.
  const std::uint64_t differs = (((x & low) + low) | x) & kTopBits;
  return std::countr_zero(differs) >> 3;
}
