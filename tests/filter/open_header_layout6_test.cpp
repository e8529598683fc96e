// The layout-6 header as the host sees it after the open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/file_buffer.h"
#include "interface/proc_record.h"
#include "kit/document_builder.h"

namespace {

// Opens layout-6 documents and compares two results with expected values: the SaveBlock bytes,
// built here as a SaveBlockImage, and the fields of the ProcRecord. Some tests describe the header
// in a DocumentSpec; others build a file first and then patch bytes at fixed offsets, such as 110
// for a line length, 356 for alignment, 359 and 363 for styles and 366 for tabs. Patching also
// allows values such as unknown letters or a length larger than the room for its text.
SaveBlockImage OpenedImage6(std::int16_t left, std::int16_t right) {
  SaveBlockImage image;
  image.textOffset = 512;
  image.leftMargin = left;
  image.rightMargin = right;
  image.charHeight = 24;
  return image;
}

// The -1 closes the column list and is not counted in tabCount, so the count is that of the
// columns passed in.
std::vector<std::int16_t> WithEnd(std::vector<std::int16_t> columns) {
  columns.push_back(-1);
  return columns;
}

class EveryGeneration : public ::testing::TestWithParam<char> {};

TEST_P(EveryGeneration, SaveBlockAfterOpenMatchesTheHeader) {
  DocumentSpec d = Layout6(GetParam());
  // Margins reach the host one lower than given here: 1 and 80 become 0 and 79.
  d.leftMargin = 1;
  d.rightMargin = 80;
  // The header marks columns instead of listing stops, so these come out ascending as 0, 5, 40, 98
  // whatever their order here. Column 98 is the last that the 99-byte table of generation 1 can
  // hold.
  d.tabs = {LeftTab(40), LeftTab(5), LeftTab(98), LeftTab(0)};
  d.header1 = "Quarterly report";
  d.footer2 = "Page";
  d.headerAlign = Align::Centre;
  d.footerAlign = Align::Right;
  d.headerStyle = kStyleBold;
  d.footerStyle = kStyleUnderline | kStyleBold;
  d.body = Bytes("Text");
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);

  SaveBlockImage expected = OpenedImage6(0, 79);
  expected.regionFlags = region::kHeader1 | region::kFooter2;
  expected.tabCount = 4;
  expected.tabColumns = WithEnd({0, 5, 40, 98});
  EXPECT_TRUE(SameSaveBlock(doc.SaveBlock(), expected.Bytes()));

  ProcRecord* p = doc.proc();
  EXPECT_EQ(p->layoutCode, 6);
  // The record holds 0 for centre, 1 for left and 2 for right. In the style bits underline is 1
  // and bold is 2, so the footer with both has 3.
  EXPECT_EQ(p->headerAlign, 0);
  EXPECT_EQ(p->footerAlign, 2);
  EXPECT_EQ(p->headerAttrBits, 2);
  EXPECT_EQ(p->footerAttrBits, 3);
  const std::int16_t lengths[4] = {16, 0, 0, 4};
  // Each text starts one byte after its length byte, and the four lines lie 82 bytes apart: 29 +
  // 82 = 111.
  const std::uint32_t texts[4] = {29, 111, 193, 275};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p->regionLength[i], lengths[i]) << i;
    EXPECT_EQ(p->regionOffset[i], texts[i]) << i;
  }
  // The open leaves the buffer at the start of the body, so the next fetch gives its first
  // character.
  EXPECT_EQ(FetchByte(doc.host.buffer()), 'T');
}

INSTANTIATE_TEST_SUITE_P(Open, EveryGeneration, ::testing::Values('3', '2', '1'));

// The generation character picks the tab encoding. With '2' or '3' the table is a bitmap of 31
// bytes, lowest bit first, so bit b of byte n marks column 8n + b. With another character it is 99
// bytes, one per column, and bit 0 of each decides.
struct TabTableCase {
  const char* name;
  char generation;
  ByteVec tableBytes;  // written at 366
  std::vector<std::int16_t> columns;
};

void PrintTo(const TabTableCase& c, std::ostream* os) { *os << c.name; }

// Both ends are included: Range(0, 98) has 99 columns, and so has Range(0, 196, 2).
std::vector<std::int16_t> Range(int from, int to, int step = 1) {
  std::vector<std::int16_t> v;
  for (int c = from; c <= to; c += step) v.push_back(static_cast<std::int16_t>(c));
  return v;
}

ByteVec Repeated(int byte, int count) { return ByteVec(count, static_cast<std::uint8_t>(byte)); }

// 129 is 0x81, bits 0 and 7, so as byte 30 of the bitmap it marks 240 and 247. Twelve bytes of
// 0xFF mark 96 columns; 0x07 adds three and fills the table exactly, while 0x0F adds a fourth,
// column 99, which is dropped.
const TabTableCase kTabTableCases[] = {
    {"bitmap_129_gives_0_and_7", '3', Raw({129}), {0, 7}},
    {"bitmap_second_byte", '3', Raw({0, 1}), {8}},
    {"bitmap_last_byte", '2', Cat({Repeated(0, 30), Raw({0x81})}), {240, 247}},
    // The byte after the 31 of the bitmap is no part of it.
    {"bitmap_ends_after_31_bytes", '3', Cat({Repeated(0, 31), Raw({0xFF})}), {}},
    {"column_table_bit0", '1', Cat({Repeated(0, 5), Raw({3})}), {5}},
    {"column_table_other_bits_unused", '1', Cat({Repeated(0, 5), Raw({2})}), {}},
    {"column_table_for_any_other_char", 'x', Raw({1, 0, 0x81}), {0, 2}},
    {"column_table_ends_after_99_bytes", '0', Cat({Repeated(0, 98), Raw({1, 1})}), {98}},
    {"column_table_all_99", '1', Repeated(0xFF, 99), Range(0, 98)},
    // A bitmap can mark 248 columns; the table keeps the first 99 and its -1.
    {"bitmap_all_248_marked", '3', Repeated(0xFF, 31), Range(0, 98)},
    {"bitmap_every_other_column", '2', Repeated(0x55, 31), Range(0, 196, 2)},
    {"bitmap_exactly_99", '3', Cat({Repeated(0xFF, 12), Raw({0x07})}), Range(0, 98)},
    {"bitmap_100", '3', Cat({Repeated(0xFF, 12), Raw({0x0F})}), Range(0, 98)},
};

class TabTable : public ::testing::TestWithParam<TabTableCase> {};

TEST_P(TabTable, MarkedColumnsInAscendingOrder) {
  const TabTableCase& c = GetParam();
  ByteVec file = Build(Layout6(c.generation));
  Patch(file, 366, c.tableBytes);
  // The host's type id is the same for all cases; the encoding follows the generation character in
  // the file.
  OpenedDocument doc(file, VW_TYPE_FIRST_CHOICE_3);
  ASSERT_EQ(doc.result, 0);
  SaveBlockImage expected = OpenedImage6(9, 69);
  expected.tabCount = static_cast<std::int16_t>(c.columns.size());
  expected.tabColumns = WithEnd(c.columns);
  EXPECT_TRUE(SameSaveBlock(doc.SaveBlock(), expected.Bytes()));
}

INSTANTIATE_TEST_SUITE_P(Open, TabTable, ::testing::ValuesIn(kTabTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The two letters may come in either order, must be capitals, and count once when repeated; other
// characters add no bit.
struct LetterCase {
  const char* letters;
  std::uint8_t bits;
};

class StyleLetters : public ::testing::TestWithParam<LetterCase> {};

TEST_P(StyleLetters, UnderlineAndBoldBits) {
  const LetterCase& c = GetParam();
  // Header and footer letters are patched into separate files, so each half can also check that
  // the other field stays 0.
  ByteVec header = Build(Layout6('3'));
  Patch(header, 363, Bytes(c.letters));
  OpenedDocument h(header, VW_TYPE_FIRST_CHOICE_3);
  EXPECT_EQ(h.proc()->headerAttrBits, c.bits);
  EXPECT_EQ(h.proc()->footerAttrBits, 0);

  ByteVec footer = Build(Layout6('1'));
  Patch(footer, 359, Bytes(c.letters));
  OpenedDocument f(footer, VW_TYPE_FIRST_CHOICE_2);
  EXPECT_EQ(f.proc()->footerAttrBits, c.bits);
  EXPECT_EQ(f.proc()->headerAttrBits, 0);
}

INSTANTIATE_TEST_SUITE_P(Open, StyleLetters,
                         ::testing::Values(LetterCase{"UB", 3}, LetterCase{"BU", 3},
                                           LetterCase{"Ux", 1}, LetterCase{"xB", 2},
                                           LetterCase{"  ", 0}, LetterCase{"BB", 2},
                                           LetterCase{"UU", 1}, LetterCase{"ub", 0},
                                           LetterCase{"I ", 0}));

struct AlignLetterCase {
  char letter;
  std::uint8_t align;
};

class AlignmentLetter : public ::testing::TestWithParam<AlignLetterCase> {};

TEST_P(AlignmentLetter, CentreRightOrLeft) {
  const AlignLetterCase& c = GetParam();
  ByteVec file = Build(Layout6('3'));
  // Byte 356 is the header's letter and 357 the footer's. The second open swaps the roles, so each
  // letter is tried in both places beside a fixed neighbour.
  Patch(file, 356, Raw({c.letter, 'C'}));
  OpenedDocument doc(file, VW_TYPE_FIRST_CHOICE_3);
  EXPECT_EQ(doc.proc()->headerAlign, c.align);
  EXPECT_EQ(doc.proc()->footerAlign, 0);
  Patch(file, 356, Raw({'R', c.letter}));
  OpenedDocument again(file, VW_TYPE_FIRST_CHOICE_3);
  EXPECT_EQ(again.proc()->headerAlign, 2);
  EXPECT_EQ(again.proc()->footerAlign, c.align);
}

INSTANTIATE_TEST_SUITE_P(Open, AlignmentLetter,
                         ::testing::Values(AlignLetterCase{'C', 0}, AlignLetterCase{'R', 2},
                                           AlignLetterCase{'L', 1}, AlignLetterCase{'c', 1},
                                           AlignLetterCase{'r', 1}, AlignLetterCase{0, 1},
                                           AlignLetterCase{'\xFF', 1}));

TEST(Layout6Lines, OnlyFooterLine2SetsFlag16Alone) {
  DocumentSpec d = Layout6('2');
  d.footer2 = "Confidential";
  OpenedDocument doc(d);
  SaveBlockImage expected = OpenedImage6(9, 69);
  expected.regionFlags = region::kFooter2;
  // Even without stops the -1 is written, at the first column entry.
  expected.tabColumns = {-1};
  EXPECT_TRUE(SameSaveBlock(doc.SaveBlock(), expected.Bytes()));
  EXPECT_EQ(doc.proc()->regionLength[3], 12);
}

TEST(Layout6Lines, LengthByteIsUnsignedAndUnbounded) {
  ByteVec file = Build(Layout6('3'));
  Patch(file, 110, Raw({255}));
  OpenedDocument doc(file, VW_TYPE_FIRST_CHOICE_3);
  EXPECT_EQ(doc.proc()->regionLength[1], 255);
  EXPECT_EQ(doc.proc()->regionFlags, region::kHeader2);
}

// A header that ends early: every field past the end reads as the
// end-of-data value, and a bitmap of such bytes marks every column.
TEST(Layout6Truncated, EndOfDataMarksColumnsUpToTheTable) {
  for (char generation : {'3', '1'}) {
    SCOPED_TRACE(std::string("generation char ") + generation);
    ByteVec file = Build(Layout6(generation));
    // Nineteen bytes keep the signature and the generation character at 18, so the file is still
    // recognised while the line lengths, alignments, styles and tabs are past its end.
    file.resize(19);
    OpenedDocument doc(file, VW_TYPE_FIRST_CHOICE_3);
    ASSERT_EQ(doc.result, 0);
    SaveBlockImage expected = OpenedImage6(9, 69);
    expected.tabCount = 99;
    expected.tabColumns = WithEnd(Range(0, 98));
    EXPECT_TRUE(SameSaveBlock(doc.SaveBlock(), expected.Bytes()));
    ProcRecord* p = doc.proc();
    // A missing length byte gives -1, unlike a real 255, and sets no region flag.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p->regionLength[i], -1) << i;
    EXPECT_EQ(p->headerAlign, 1);
    EXPECT_EQ(p->footerAlign, 1);
    EXPECT_EQ(p->headerAttrBits, 0);
    EXPECT_EQ(p->footerAttrBits, 0);
    EXPECT_EQ(FetchByte(doc.host.buffer()), kFetchPastEnd);
  }
}

}  // namespace
