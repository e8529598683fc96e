// The filter's marker word, answered to VwGetInfo query 12.
#pragma once

#include <cstdint>

// The fixed 32-bit value of VwGetInfo query 12: "PFSF" read as a
// little-endian word.
inline constexpr std::uint32_t kInfoMarker = 0x46534650u;
