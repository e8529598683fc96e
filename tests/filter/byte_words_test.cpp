// The eight-bytes-at-once count of leading bytes gives what a byte-by-byte
// count gives, next to the bytes a carry between bytes would get wrong.
#include "convert/byte_words.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

int CountedOneByOne(const std::array<std::uint8_t, 8>& w, std::uint8_t value) {
  int n = 0;
  while (n < 8 && w[n] == value) ++n;
  return n;
}

TEST(ByteWords, LeadingBytesEqualCountsLikeAByteLoop) {
  std::vector<std::array<std::uint8_t, 8>> words;
  // Each count of spaces, then each of the bytes around a space and the top bit.
  for (int n = 0; n <= 8; ++n) {
    for (int next : {0x00, 0x1F, 0x21, 0x60, 0xA0, 0x7F, 0x80, 0xFF, int{'a'}}) {
      std::array<std::uint8_t, 8> w{};
      w.fill(static_cast<std::uint8_t>(next));
      for (int i = 0; i < n; ++i) w[i] = ' ';
      words.push_back(w);
      // Spaces again after the first other byte count for nothing.
      if (n < 7) {
        w[n + 1] = ' ';
        words.push_back(w);
      }
    }
  }
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i) {
    std::array<std::uint8_t, 8> w{};
    for (auto& b : w) b = random() % 3 != 0 ? ' ' : static_cast<std::uint8_t>(random());
    words.push_back(w);
  }
  for (const auto& w : words) {
    for (std::uint8_t value : {std::uint8_t{' '}, std::uint8_t{0}, std::uint8_t{0xA0}}) {
      ASSERT_EQ(LeadingBytesEqual(w.data(), value), CountedOneByOne(w, value))
          << "value " << int{value} << ", bytes " << int{w[0]} << " " << int{w[1]} << " "
          << int{w[2]} << " " << int{w[3]};
    }
  }
}

}  // namespace
