/*
 * Runs ShownText over pairs of input and expected output: control characters become visible
 * escapes, other bytes stay, even a UTF-8 sequence cut short.
 */
#include "driver/shown_text.h"

#include <gtest/gtest.h>

namespace pfsconv {
namespace {

TEST(ShownText, WritesOutEveryControlCharacterAndKeepsTheRest) {
  // The explicit length carries the string past its embedded nul, and the split literal keeps the
  // digits 31 out of the \x9b escape.
  const std::pair<std::string, std::string> cases[] = {
      {"docs/letter.pfs", "docs/letter.pfs"},
      {"two\nlines\r.pfs", "two\\nlines\\r.pfs"},
      {"tab\there", "tab\\there"},
      {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"5\xc2\xa2 caf\xc3\xa9", "5\xc2\xa2 caf\xc3\xa9"},  // printable UTF-8 stays
      {"csi\xc2\x9b"
       "31m",
       "csi\\xc2\\x9b31m"},  // a C1 control in UTF-8
      {"cut \xc2", "cut \xc2"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(ShownText(text), shown) << shown;
}

}  // namespace
}  // namespace pfsconv
