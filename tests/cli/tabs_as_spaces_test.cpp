// Tabs become the no-break spaces that reach their stops, and runs of spaces
// survive, for formats that lose both.
#include "formats/tabs_as_spaces.h"

#include <gtest/gtest.h>

#include "sink_fixture.h"

namespace pfsconv {
namespace {

// Keeps the text of the last paragraph it gets.
class LastText : public TextDocument {
 public:
  void Begin(const DocumentInfo&, const PageLayout&) override {}
  void Region(RegionKind, std::span<const RegionParagraph> paragraphs) override {
    for (const RegionParagraph& p : paragraphs) Paragraph(p.format, false, p.runs);
  }
  void Paragraph(const ParagraphFormat&, bool, std::span<const Run> runs) override {
    // Cleared for each paragraph, so a region of several leaves only its last.
    text.clear();
    for (const Run& run : runs)
      text += (run.note ? "[" : "") + std::string(run.text) + (run.note ? "]" : "");
  }
  void End() override {}
  std::string text;
};

// The paragraph's text as it comes out, '~' for each no-break space.
std::string Played(std::int32_t indent, std::vector<TabStop> stops, std::vector<pfsconv::Run> runs,
                   bool region = false) {
  // Declared before the wrapper that plays into it, so it is destroyed after it. Neither Begin nor
  // End is called, so the text must arrive during the one call below.
  LastText last;
  TabsAsSpaces spaced(last);
  const ParagraphFormat format = sinktest::Format(1, Align::kLeft, indent, 0, 240, stops);
  if (region) {
    const RegionParagraph paragraph[] = {{format, runs}};
    spaced.Region(RegionKind::kFooter, paragraph);
  } else {
    spaced.Paragraph(format, false, runs);
  }
  std::string shown;
  for (std::size_t i = 0; i < last.text.size(); ++i) {
    // U+00A0 is two bytes in UTF-8, so a match skips one byte more. At the last byte compare()
    // sees a shorter piece, which can't match.
    if (last.text.compare(i, 2, "\xC2\xA0") == 0) {
      shown += '~';
      ++i;
    } else {
      shown += last.text[i];
    }
  }
  return shown;
}

TEST(TabsAsSpaces, EachTabReachesItsStop) {
  struct Case {
    const char* name;
    std::int32_t indent;  // twips
    std::vector<TabStop> stops;
    std::vector<pfsconv::Run> runs;
    const char* want;
  };
  // A column is 144 twips, so a stop at 1440 is column 10 and the default stops fall every 5
  // columns. "Item" ends at 4 and needs 6 spaces. Before a decimal stop the digits ahead of the
  // point count too: 10 - 1 - 2 = 7 for "A" and "12.50", but 10 - 1 - 3 = 6 for "123". An indent
  // of 576 starts the text at column 4, so "ab" ends at 6 and needs 4. The tab inside a note
  // counts as one column: 7 are used and 3 remain.
  const Case cases[] = {
      {"left stop", 0, {{1440, false}}, {{0, "Item\tPrice", false}}, "Item~~~~~~Price"},
      {"decimal stop", 0, {{1440, true}}, {{0, "A\t12.50", false}}, "A~~~~~~~12.50"},
      {"decimal stop, the number in a run of its own",
       0,
       {{1440, true}},
       {{0, "A\t", false}, {kBold, "12.50", false}},
       "A~~~~~~~12.50"},
      {"decimal stop without a point", 0, {{1440, true}}, {{0, "A\t123", false}}, "A~~~~~~123"},
      {"default stops", 0, {}, {{0, "ab\tc\td", false}}, "ab~~~c~~~~d"},
      {"past the last stop", 0, {{432, false}}, {{0, "abcd\te", false}}, "abcd~e"},
      {"stops out of order",
       0,
       {{1440, false}, {720, false}},
       {{0, "\ta\tb", false}},
       "~~~~~a~~~~b"},
      {"from the indent", 576, {{1440, false}}, {{0, "ab\tc", false}}, "ab~~~~c"},
      {"runs of spaces", 0, {}, {{0, "  two  spaces ", false}}, "~~two ~spaces "},
      {"a note's tab is text, its text counts",
       0,
       {},
       {{0, "a note\t", true}, {0, "\tx", false}},
       "[a note\t]~~~x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Played(c.indent, c.stops, c.runs), c.want) << c.name;
  }
  // A region's paragraphs are spaced the same.
  EXPECT_EQ(Played(0, {{1440, false}}, {{0, "Item\tPrice", false}}, true), "Item~~~~~~Price");
}

}  // namespace
}  // namespace pfsconv
