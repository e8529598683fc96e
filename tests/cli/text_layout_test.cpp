// Text laid out as printed: margins, indents, tab stops, alignment, double
// spacing, the header and footer on every page, a form feed between pages.
#include <gtest/gtest.h>

#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == by) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

TEST(LayoutText, PagesAsPrinted) {
  // Letter with margins of 1 and 1.5 inches: 60 columns, 54 lines a page.
  std::vector<std::string> pages = Split(Render(MakeLayoutTextSink), '\f');
  ASSERT_EQ(pages.size(), 2u);
  for (const std::string& page : pages) {
    std::vector<std::string> lines = Split(page, '\n');
    ASSERT_EQ(lines.size(), 55u);  // 54 lines and the empty rest after the last
    EXPECT_EQ(lines.front(), "Page header");
    EXPECT_EQ(lines[53], "Page footer");
  }
  std::vector<std::string> first = Split(pages[0], '\n');
  // Indent 0.5in, first line 0.25in less; a left stop at 1.5in, a decimal one at 3in.
  EXPECT_EQ(first[2], "  Item         A & <B>      12.50");
  EXPECT_EQ(first[2].find('.'), 30u);
  std::vector<std::string> second = Split(pages[1], '\n');
  EXPECT_EQ(second[2], std::string(22, ' ') + "E = mc2 \"quoted\"");  // centred
  EXPECT_EQ(second[3], "");                                           // double spacing
  EXPECT_EQ(second[4], std::string(55, ' ') + "Right");
}

TEST(LayoutText, WrapsAtTheParagraphsMargins) {
  std::unique_ptr<Sink> sink = MakeLayoutTextSink(ChooseTypeface(false));
  TextDocument& doc = sink->document();
  PageLayout page;
  page.width = 4.0;  // 20 columns between margins of 1 inch
  doc.Begin({}, page);
  ParagraphFormat indented = Format(1, Align::kLeft, 576, 432);  // 0.4in, first line 0.3in more
  indented.marginRight = 288;                                    // 0.2in
  PlainParagraph(doc, indented, {"one two three four five six seven"});
  doc.End();
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(sink->finish(out, error)) << error;
  // The first line from column 7, the others from 4; none past column 18.
  EXPECT_EQ(out.str(), "       one two\n    three four\n    five six seven\n");
}

}  // namespace
}  // namespace pfsconv::sinktest
