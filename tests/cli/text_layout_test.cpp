// Text laid out as printed: margins, indents, tab stops, alignment, double
// spacing, the header and footer on every page, a form feed between pages.
#include <gtest/gtest.h>

#include "formats/format_table.h"
#include "formats/writer.h"
#include "host/filter_host.h"
#include "model/code_page.h"
#include "sample_documents.h"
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
  std::unique_ptr<Sink> sink = MakeLayoutTextSink({ChooseTypeface(false)});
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

// A justified paragraph's lines but its last reach the right margin, the
// gaps between words widened alike from the left; a line that a forced
// break ends, a line of one word and a left-aligned paragraph stay ragged.
TEST(LayoutText, JustifiedLinesReachTheRightMargin) {
  struct Case {
    const char* name;
    Align align;
    std::string text;
    std::string laidOut;
  };
  const Case cases[] = {
      {"justified", Align::kJustify, "one two three four five six seven",
       "one  two  three four\nfive six seven\n"},
      {"three lines", Align::kJustify, "one two three four five six seven eight nine ten",
       "one  two  three four\nfive six seven eight\nnine ten\n"},
      {"a forced break", Align::kJustify, "one two\nthree four", "one two\nthree four\n"},
      {"one long word", Align::kJustify, "abcdefghijklmnopqrstuvwxyz",
       "abcdefghijklmnopqrst\nuvwxyz\n"},
      {"left", Align::kLeft, "one two three four five six seven",
       "one two three four\nfive six seven\n"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Sink> sink = MakeLayoutTextSink({ChooseTypeface(false)});
    TextDocument& doc = sink->document();
    PageLayout page;
    page.width = 4.0;  // 20 columns between margins of 1 inch
    doc.Begin({}, page);
    PlainParagraph(doc, Format(1, c.align), {c.text.c_str()});
    doc.End();
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(sink->finish(out, error)) << error;
    EXPECT_EQ(out.str(), c.laidOut) << c.name;
  }
}

// Between the margins at columns 10 and 70 a line is 61 columns, the right
// margin's column included: a line of 61 characters stays whole, and a
// justified line reaches column 70.
TEST(LayoutText, TheMeasureRunsToTheRightMarginColumn) {
  using namespace std::string_literals;
  std::string line61;
  for (int i = 0; i < 6; ++i) line61 += "aaaaaaaaa ";
  line61 += "b";
  ASSERT_EQ(line61.size(), 61u);
  std::string justified = "*JY Y*";
  for (int i = 0; i < 14; ++i) justified += "wordy ";
  std::string error;
  const std::optional<CodePage> codePage = CodePage::Load("CP437", error);
  ASSERT_TRUE(codePage) << error;
  testing::ScratchDir dir;
  const std::string path = dir.Write(
      "doc.pfs", testing::LayoutDocument("TYPE 3", "", "",
                                         "\x01"s + line61 + "\x01" + justified + "\x01\x0e"));
  WriterSettings settings{*codePage, false, "doc", {}};
  settings.look.textLayout = true;
  std::unique_ptr<Writer> writer = MakeWriter(*FindFormat("text"), settings);
  std::ostringstream out;
  HostSettings host;
  ASSERT_EQ(RunFilter(path, &writer->calls(out), host).status, HostStatus::Converted);
  ASSERT_TRUE(writer->finish(out, error)) << error;
  const std::string wordy = "wordy  wordy  wordy wordy wordy wordy wordy wordy wordy wordy";
  ASSERT_EQ(wordy.size(), 61u);
  EXPECT_EQ(out.str(), line61 + "\n" + wordy + "\nwordy wordy wordy wordy\n") << out.str();
}

}  // namespace
}  // namespace pfsconv::sinktest
