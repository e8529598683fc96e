// Byte codes that the body text of every layout gives the same meaning.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kDocumentEnd = 14;
inline constexpr std::uint16_t kSpace = 32;
// May open an embedded command.
inline constexpr std::uint16_t kStar = 42;
// Sent as a space, but text to every rule that tells spaces from text.
inline constexpr std::uint16_t kHardSpace = 255;
