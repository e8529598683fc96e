// The header of layouts 1 to 5 as the host sees it after the open: the
// SaveBlock bytes, and the header and footer settings the readers use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/file_buffer.h"
#include "interface/proc_record.h"
#include "kit/document_builder.h"

namespace {

// What every layout-1-to-5 open leaves in the SaveBlock besides the header's data.
SaveBlockImage OpenedImage(std::int16_t left, std::int16_t right) {
  // The margins are passed as the host sees them. Unlike the layout-6 image, this one expects
  // firstLine to be 1 and leaves textOffset as SaveBlockImage has it.
  SaveBlockImage image;
  image.leftMargin = left;
  image.rightMargin = right;
  image.firstLine = 1;
  image.charHeight = 24;
  return image;
}

class EveryLayout1To5 : public ::testing::TestWithParam<int> {};

TEST_P(EveryLayout1To5, SaveBlockAfterOpenMatchesTheHeader) {
  const int layout = GetParam();
  DocumentSpec d = Layout(layout);
  d.leftMargin = 6;
  d.rightMargin = 66;
  // The entry of kind 0 at column 5 is no stop and is skipped. The other three are sorted to 8,
  // 12, 30, and their kinds move with them, so the '.' of the decimal stop stands second.
  d.tabs = {LeftTab(30), {0, 5}, DecimalTab(12), LeftTab(8)};
  d.header2 = "Memo";
  d.footer1 = "Page";
  d.body = Bytes("Text\r\n");
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);

  SaveBlockImage expected;
  if (layout == 5) {
    // The ruler and margins in this file are not read: fixed margins, no stops, no -1.
    expected = OpenedImage(9, 69);
  } else {
    // File margins 6 and 66 are passed on one lower.
    expected = OpenedImage(5, 65);
    expected.tabCount = 3;
    expected.tabColumns = {8, 12, 30, -1};
    expected.tabKinds = {0, '.', 0};
  }
  expected.regionFlags = region::kHeader2 | region::kFooter1;
  EXPECT_TRUE(SameSaveBlock(doc.SaveBlock(), expected.Bytes()));

  ProcRecord* p = doc.proc();
  EXPECT_EQ(p->layoutCode, layout);
  const std::int16_t lengths[4] = {0, 4, 4, 0};
  // The order is header 1, header 2, footer 1, footer 2, and each offset is one past the line's
  // length byte. The steps are uneven: 74, 82 and 74 bytes.
  const std::uint32_t texts[4] = {329, 403, 485, 559};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p->regionLength[i], lengths[i]) << i;
    EXPECT_EQ(p->regionOffset[i], texts[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Open, EveryLayout1To5, ::testing::Range(1, 6));

// The ruler is in file order, while columns and kinds are in SaveBlock order. A kind is 0 for a
// left stop and '.' for a decimal one; count leaves out the closing -1.
struct RulerCase {
  const char* name;
  std::vector<Tab> ruler;
  std::int16_t count;
  std::vector<std::int16_t> columns;  // as the SaveBlock holds them, the -1 included
  std::vector<std::uint8_t> kinds;
};

void PrintTo(const RulerCase& c, std::ostream* os) { *os << c.name; }

std::vector<Tab> AllStops() {
  // 77 left stops at 0..76 and one decimal at 100: the decimal comes last and is dropped.
  std::vector<Tab> ruler;
  // Columns run down from 76 to 0, so the expected ascending list can only come from sorting.
  for (std::uint16_t c = 0; c < 77; ++c)
    ruler.push_back(LeftTab(static_cast<std::uint16_t>(76 - c)));
  ruler.push_back(DecimalTab(100));
  return ruler;
}

std::vector<Tab> AllStopsInPairs() {
  // 39 columns with a left and a decimal stop each; the left one at the top column is dropped.
  std::vector<Tab> ruler;
  // At an equal column the decimal stop sorts before the left one, so the last of the 78 is the
  // left stop at column 38, and that is the one dropped.
  for (std::uint16_t c = 0; c < 39; ++c) {
    ruler.push_back(LeftTab(c));
    ruler.push_back(DecimalTab(c));
  }
  return ruler;
}

// The second argument is a count, not an end: Ascending(0, 77) stops at 76.
std::vector<std::int16_t> Ascending(int from, int count) {
  std::vector<std::int16_t> v;
  for (int i = 0; i < count; ++i) v.push_back(static_cast<std::int16_t>(from + i));
  return v;
}

RulerCase AllStopsCase() {
  // The ruler has 78 entries but the table keeps 77 stops, since its last column entry is needed
  // for the -1.
  RulerCase c{"all_78_stops_last_decimal_dropped", AllStops(), 77, Ascending(0, 77), {}};
  c.columns.push_back(-1);
  c.kinds.assign(77, 0);
  // The dropped decimal stop's kind stays behind the -1: only its column is overwritten.
  c.kinds.push_back('.');
  return c;
}

RulerCase AllStopsInPairsCase() {
  RulerCase c{"all_78_stops_in_pairs", AllStopsInPairs(), 77, {}, {}};
  for (std::int16_t col = 0; col < 39; ++col) {
    c.columns.push_back(col);
    c.kinds.push_back('.');
    // Columns 0 to 37 give two stops each and column 38 gives its decimal alone: 76 + 1 = 77.
    if (col < 38) {
      c.columns.push_back(col);
      c.kinds.push_back(0);
    }
  }
  c.columns.push_back(-1);
  // This is the kind of the dropped left stop, which stays in place beside the -1 that replaced
  // its column.
  c.kinds.push_back(0);
  return c;
}

// Columns are compared as signed 16-bit values, so 65535 becomes -1 and 32768 becomes -32768, both
// ahead of 0. A real stop may therefore equal the closing mark, and a reader must go by the count
// instead of looking for the first -1. Equal stops are kept, not merged into one.
const RulerCase kRulerCases[] = {
    {"no_stops", {}, 0, {-1}, {}},
    {"codes_other_than_15_16_are_no_stops",
     {{0, 10}, {14, 11}, {17, 12}, {255, 13}, {15, 14}},
     1,
     {14, -1},
     {0}},
    {"file_order_is_sorted",
     {LeftTab(40), LeftTab(10), LeftTab(30), LeftTab(20)},
     4,
     {10, 20, 30, 40, -1},
     {0, 0, 0, 0}},
    {"decimal_before_left_at_equal_column",
     {LeftTab(20), DecimalTab(20)},
     2,
     {20, 20, -1},
     {'.', 0}},
    {"equal_left_stops_both_kept",
     {LeftTab(20), LeftTab(20), LeftTab(10)},
     3,
     {10, 20, 20, -1},
     {0, 0, 0}},
    {"column_65535_sorts_first_as_minus_one",
     {LeftTab(0), LeftTab(65535), DecimalTab(3)},
     3,
     {-1, 0, 3, -1},
     {0, 0, '.'}},
    {"column_32768_is_the_smallest",
     {DecimalTab(32767), DecimalTab(32768), LeftTab(0)},
     3,
     {-32768, 0, 32767, -1},
     {'.', 0, '.'}},
    {"decimals_left_over_after_lefts",
     {DecimalTab(50), LeftTab(5), DecimalTab(40)},
     3,
     {5, 40, 50, -1},
     {0, '.', '.'}},
    {"stops_at_the_last_ruler_entry",
     [] {
       // Seventy-seven entries of kind 0 put the one stop in the last of the 78 places, so the
       // scan has to go through the whole ruler to find it.
       std::vector<Tab> r(77, Tab{0, 0});
       r.push_back(LeftTab(33));
       return r;
     }(),
     1,
     {33, -1},
     {0}},
    AllStopsCase(),
    AllStopsInPairsCase(),
};

class TabRuler : public ::testing::TestWithParam<RulerCase> {};

TEST_P(TabRuler, SortedAndMergedIntoTheSaveBlock) {
  const RulerCase& c = GetParam();
  // Layout 5 is left out because its ruler is not read.
  for (int layout = 1; layout <= 4; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    DocumentSpec d = Layout(layout);
    d.tabs = c.ruler;
    OpenedDocument doc(d);
    ASSERT_EQ(doc.result, 0);
    SaveBlockImage expected = OpenedImage(9, 69);
    expected.tabCount = c.count;
    expected.tabColumns = c.columns;
    expected.tabKinds = c.kinds;
    EXPECT_TRUE(SameSaveBlock(doc.SaveBlock(), expected.Bytes()));
  }
}

INSTANTIATE_TEST_SUITE_P(Open, TabRuler, ::testing::ValuesIn(kRulerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A low byte of 0 gives 0, centre; 2 gives 2, right; every other value gives 1, left. So 0x0200 is
// centre although its high byte is 2.
struct AlignCase {
  std::uint16_t word;
  std::uint8_t align;
};

class AlignmentWord : public ::testing::TestWithParam<AlignCase> {};

// Only the low byte of each word counts; layout 1 ignores both words.
TEST_P(AlignmentWord, LowByteDecides) {
  const AlignCase& c = GetParam();
  for (int layout = 1; layout <= 5; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    ByteVec file = Build(Layout(layout));
    // The footer gets a word that differs from the header's, so that the two fields can be told
    // apart in the cases 0 and 2.
    const std::uint16_t other = c.word == 2 ? 0 : 2;
    // Words are stored low byte first: 0x0102 is written as 02 01. The header's word is at 822 and
    // the footer's at 824.
    Patch(file, 822, Raw({c.word & 0xFF, c.word >> 8, other, 0}));
    OpenedDocument doc(file, VW_TYPE_WRITE_A);
    ASSERT_EQ(doc.result, 0);
    EXPECT_EQ(doc.proc()->headerAlign, layout == 1 ? 0 : c.align);
    EXPECT_EQ(doc.proc()->footerAlign, layout == 1 ? 0 : (other == 2 ? 2 : 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Open, AlignmentWord,
                         ::testing::Values(AlignCase{0, 0}, AlignCase{0xFF00, 0}, AlignCase{2, 2},
                                           AlignCase{0x0102, 2}, AlignCase{1, 1}, AlignCase{3, 1},
                                           AlignCase{255, 1}, AlignCase{0x0200, 0}));

// Style bytes are read whole for layouts 4 and 5 and not at all for 1 to 3.
TEST(HeaderStyle, ReadOnlyForLayouts4And5) {
  for (int layout = 1; layout <= 5; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    DocumentSpec d = Layout(layout);
    d.headerStyle = kStyleBold | kStyleItalic;
    // A value with high bits set shows that the byte is stored without masking.
    d.footerStyle = 0xF1;
    OpenedDocument doc(d);
    ASSERT_EQ(doc.result, 0);
    const bool styled = layout >= 4;
    EXPECT_EQ(doc.proc()->headerAttrBits, styled ? 6 : 0);
    EXPECT_EQ(doc.proc()->footerAttrBits, styled ? 0xF1 : 0);
  }
}

// Line i sets bit i + 1 when its length is above 0, giving 2, 4, 8 and 16; all four together make
// 30.
struct LinesCase {
  std::vector<int> lengths;  // header 1, header 2, footer 1, footer 2
  std::uint16_t flags;
};

class LineLengths : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineLengths, SetTheFlagsOfTheLinesThatHaveText) {
  const LinesCase& c = GetParam();
  ByteVec file = Build(Layout(4));
  // These are the length bytes, each directly before its text. Patching them alone leaves the text
  // untouched, so the flags are seen to follow the length and not the characters.
  const std::size_t at[4] = {328, 402, 484, 558};
  for (int i = 0; i < 4; ++i) Patch(file, at[i], Raw({c.lengths[i]}));
  OpenedDocument doc(file, VW_TYPE_PRO_WRITE_1);
  ASSERT_EQ(doc.result, 0);
  SaveBlockImage expected = OpenedImage(9, 69);
  expected.tabColumns = {-1};
  expected.regionFlags = c.flags;
  EXPECT_TRUE(SameSaveBlock(doc.SaveBlock(), expected.Bytes()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(doc.proc()->regionLength[i], c.lengths[i]);
}

INSTANTIATE_TEST_SUITE_P(Open, LineLengths,
                         ::testing::Values(LinesCase{{0, 0, 0, 0}, 0}, LinesCase{{0, 0, 0, 5}, 16},
                                           LinesCase{{1, 0, 0, 0}, 2}, LinesCase{{0, 73, 0, 0}, 4},
                                           LinesCase{{0, 0, 200, 0}, 8},
                                           LinesCase{{255, 255, 255, 255}, 30}));

// A file that ends right after its signature reads the end-of-data value as
// every later field: alignments left, styles all bits, no text mark.
TEST(TruncatedHeader, EndOfDataIsTakenAsData) {
  for (int layout = 1; layout <= 5; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    ByteVec file = Build(Layout(layout));
    // The cut keeps bytes 0 to 649, which include the line lengths and end with the version
    // character. The alignment words at 822 lie beyond it.
    file.resize(650);
    OpenedDocument doc(file, VW_TYPE_WRITE_A);
    ASSERT_EQ(doc.result, 0);
    // The missing byte is neither 0 nor 2 and so counts as left. Layout 1 does not use the words
    // and stays at 0.
    EXPECT_EQ(doc.proc()->headerAlign, layout == 1 ? 0 : 1);
    EXPECT_EQ(doc.proc()->footerAlign, layout == 1 ? 0 : 1);
    EXPECT_EQ(doc.proc()->headerAttrBits, layout >= 4 ? 255 : 0);
    EXPECT_EQ(doc.proc()->footerAttrBits, layout >= 4 ? 255 : 0);
    EXPECT_EQ(FetchByte(doc.host.buffer()), kFetchPastEnd);
  }
}

}  // namespace
