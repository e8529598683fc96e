// What the host reads in the filter's SaveBlock, where it keeps it,
// little-endian: the block is the filter's state at a stop, so these are
// the margins in force there, the header and footer lines still due and the
// number of tab stops.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pfsconv {

constexpr std::size_t kSavedLeftMarginAt = 4;  // columns
constexpr std::size_t kSavedRightMarginAt = 6;
constexpr std::size_t kSavedRegionFlagsAt = 10;
constexpr std::size_t kSavedTabCountAt = 12;

inline std::int16_t SavedWord(const std::uint8_t* block, std::size_t at) {
  return static_cast<std::int16_t>(block[at] | (block[at + 1] << 8));
}

}  // namespace pfsconv
