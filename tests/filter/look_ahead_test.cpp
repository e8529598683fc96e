// The look-ahead's measure of a plain word eight bytes at a time gives what
// a byte-by-byte scan over the readers' tables gives, for every coding.
#include "convert/look_ahead.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// A scan of the 16 bytes, one at a time, with the table the look-ahead's
// byte loop uses: the plain bytes before the first other one, -1 for 16.
int ScannedLength(const std::uint8_t* q, const WordScanTable& kinds) {
  for (int i = 0; i < 16; ++i) {
    if (kinds[q[i]] != kWordByte) return i;
  }
  return -1;
}

struct Coding {
  const char* name;
  WordScanTable kinds;
  int (*swar)(const std::uint8_t*);
};

const Coding kCodings[] = {
    {"layouts 1 and 2", MakeWordScanTable(0x80, {13, 14}),
     [](const std::uint8_t* q) {
       return PlainWordLength(q, NotWordBytes<TopBitCarrier, 13, 14>{});
     }},
    {"layout 3", MakeWordScanTable(0xC0, {13, 14}),
     [](const std::uint8_t* q) {
       return PlainWordLength(q, NotWordBytes<TopTwoBitsCarrier, 13, 14>{});
     }},
    {"layout 6 generation 2", MakeWordScanTable(0x80, {12, 13, 14}),
     [](const std::uint8_t* q) {
       return PlainWordLength(q, NotWordBytes<TopBitCarrier, 12, 13, 14>{});
     }},
};

std::array<std::uint8_t, 16> Window(const std::string& text) {
  std::array<std::uint8_t, 16> w{};
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = i < text.size() ? text[i] : 'x';
  return w;
}

TEST(LookAhead, PlainWordLengthMatchesTheByteScan) {
  // Each ending byte at every place, after and before the bytes whose
  // neighbours a carried borrow would touch (0 and 1 just below a code,
  // bytes just above and below the top bits).
  std::vector<std::array<std::uint8_t, 16>> windows;
  const std::uint8_t enders[] = {' ',  12,   13,   14,   0x80, 0xBF, 0xC0,
                                 0xFF, 0x7F, 0x00, 0x01, 0x0B, 0x0F};
  for (int at = 0; at < 16; ++at) {
    for (std::uint8_t e : enders) {
      for (std::uint8_t before : {std::uint8_t{'a'}, std::uint8_t{0}, std::uint8_t{1}}) {
        std::array<std::uint8_t, 16> w = Window("");
        for (int i = 0; i < at; ++i) w[i] = before;
        w[at] = e;
        windows.push_back(w);
        // The same ending byte again later, and a code just after it.
        if (at + 2 < 16) {
          w[at + 1] = e;
          w[at + 2] = 13;
          windows.push_back(w);
        }
      }
    }
  }
  windows.push_back(Window("abcdefghijklmnop"));  // no end in 16 bytes
  std::mt19937 random(5);
  for (int n = 0; n < 20000; ++n) {
    std::array<std::uint8_t, 16> w{};
    // Mostly letters, with the other bytes often enough to end words anywhere.
    for (auto& b : w) b = random() % 8 != 0 ? 'a' + random() % 26 : random() % 256;
    windows.push_back(w);
  }
  for (const Coding& c : kCodings) {
    for (const auto& w : windows) {
      ASSERT_EQ(c.swar(w.data()), ScannedLength(w.data(), c.kinds))
          << c.name << ", window starting " << int{w[0]} << " " << int{w[1]} << " " << int{w[2]};
    }
  }
}

}  // namespace
