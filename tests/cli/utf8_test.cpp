// Counting the characters of UTF-8 text, eight bytes at a time and the rest.
#include "identify/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace pfsconv {
namespace {

TEST(Utf8, CodePointsCountEveryByteButContinuations) {
  const struct {
    std::string text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"abcdefgh", 8},
      {"abcdefghijklmnopq", 17},
      {"\xC3\xA9t\xC3\xA9", 3},                         // é t é
      {"1234567\xC3\xA9", 8},                           // a sequence across the eight bytes' edge
      {"123456\xE2\x94\x80xyz\xF0\x9F\x98\x80!", 12},   // three and four bytes
      {"\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0", 5},  // no-break spaces
      {"\x80\x80\x80\x80\x80\x80\x80\x80\x80", 0},      // continuations alone
      {"\xFF\xFE\xC0\x7F\x40\x3F\xBF\xC1\xE0", 8},      // every lead or ASCII byte counts
  };
  for (const auto& c : cases) EXPECT_EQ(CodePoints(c.text), c.count) << c.text;
}

}  // namespace
}  // namespace pfsconv
