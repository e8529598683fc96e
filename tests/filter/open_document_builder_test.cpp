// The builder is checked against literal file offsets, so that a slip in it
// cannot hide the same slip in the header readers.
#include <gtest/gtest.h>

#include "kit/document_builder.h"

namespace {

// Reads two bytes, low byte first: 0x34 followed by 0x12 gives 0x1234. Nothing is checked against
// the size, so the tests assert the file length before they call it.
std::uint16_t WordAt(const ByteVec& f, std::size_t at) {
  return static_cast<std::uint16_t>(f[at] | f[at + 1] << 8);
}

TEST(DocumentBuilder, Layouts1To5PlaceEveryFieldAtItsOffset) {
  DocumentSpec d = Layout(4);
  d.leftMargin = 11;
  // The two bytes differ, so a swapped byte order would show.
  d.rightMargin = 0x1234;
  // Tab kinds and positions are stored apart, both two bytes from one tab to the next: kinds at
  // 16, 18 and 20, positions at 172, 174 and 176. The zero at 22 shows that no fourth tab was
  // written.
  d.tabs = {LeftTab(20), DecimalTab(0xFFFF), {99, 7}};
  d.header1 = "H1";
  d.footer2 = "F2";
  d.headerAlign = Align::Centre;
  d.footerAlign = Align::Right;
  d.headerStyle = kStyleBold;
  d.footerStyle = kStyleUnderline | kStyleItalic;
  d.beforeMark = Bytes("xy");
  d.body = Bytes("A");
  ByteVec f = Build(d);

  // The fixed part, then the two bytes of beforeMark, the mark byte 12 at 1026, and one byte of
  // body.
  ASSERT_EQ(f.size(), 1024u + 2 + 1 + 1);
  EXPECT_EQ(WordAt(f, 10), 11);
  EXPECT_EQ(WordAt(f, 12), 0x1234);
  EXPECT_EQ(f[16], 15);
  EXPECT_EQ(f[18], 16);
  EXPECT_EQ(f[20], 99);
  EXPECT_EQ(f[22], 0);
  EXPECT_EQ(WordAt(f, 172), 20);
  EXPECT_EQ(WordAt(f, 174), 0xFFFF);
  EXPECT_EQ(WordAt(f, 176), 7);
  EXPECT_EQ(f[328], 2);
  EXPECT_EQ(f[329], 'H');
  EXPECT_EQ(f[402], 0);
  EXPECT_EQ(f[484], 0);
  EXPECT_EQ(f[558], 2);
  EXPECT_EQ(f[560], '2');
  EXPECT_EQ(std::string(f.begin() + 641, f.begin() + 647), "TYPE 3");
  EXPECT_EQ(WordAt(f, 822), 0);
  EXPECT_EQ(WordAt(f, 824), 2);
  EXPECT_EQ(f[828], 2);
  EXPECT_EQ(f[830], 5);
  EXPECT_EQ(f[1024], 'x');
  EXPECT_EQ(f[1026], 12);
  EXPECT_EQ(f[1027], 'A');
}

TEST(DocumentBuilder, Layout6PlacesEveryFieldAtItsOffset) {
  DocumentSpec d = Layout6('3');
  d.leftMargin = 5;
  d.rightMargin = 75;
  // Each tab column is one bit, counted from the low end of byte 366. Columns 0 and 7 give 0x81
  // there and column 8 gives 0x01 in byte 367. Column 247 is 30 * 8 + 7, so it sets the top bit,
  // 0x80, of byte 396.
  d.tabs = {LeftTab(0), LeftTab(7), LeftTab(8), LeftTab(247)};
  d.header2 = "Head";
  d.footer1 = "Foot";
  d.headerAlign = Align::Right;
  d.headerStyle = kStyleUnderline | kStyleBold;
  d.footerStyle = kStyleBold;
  d.body = Bytes("T");
  ByteVec f = Build(d);

  ASSERT_EQ(f.size(), 513u);
  EXPECT_EQ(WordAt(f, 0), 5);
  EXPECT_EQ(WordAt(f, 2), 75);
  EXPECT_EQ(std::string(f.begin() + 9, f.begin() + 18), "GERBILDOC");
  EXPECT_EQ(f[18], '3');
  EXPECT_EQ(f[28], 0);
  EXPECT_EQ(f[110], 4);
  EXPECT_EQ(f[111], 'H');
  EXPECT_EQ(f[192], 4);
  EXPECT_EQ(f[193], 'F');
  EXPECT_EQ(f[356], 'R');
  EXPECT_EQ(f[357], 'L');
  EXPECT_EQ(f[359], ' ');
  EXPECT_EQ(f[360], 'B');
  EXPECT_EQ(f[363], 'U');
  EXPECT_EQ(f[364], 'B');
  EXPECT_EQ(f[366], 0x81);
  EXPECT_EQ(f[367], 0x01);
  EXPECT_EQ(f[396], 0x80);
  EXPECT_EQ(f[512], 'T');

  // Generation 1 instead has a whole byte for each column, so column 98 lands at 366 + 98.
  DocumentSpec table = Layout6('1');
  table.tabs = {LeftTab(5), LeftTab(98)};
  ByteVec t = Build(table);
  EXPECT_EQ(t[366 + 5], 1);
  EXPECT_EQ(t[366 + 98], 1);
  EXPECT_EQ(t[366], 0);
}

// Each limit is tried from both sides: 74 bytes of header fail and 73 pass, and tab column 99
// fails in generation 1 but passes in generation 2.
TEST(DocumentBuilder, RefusesWhatTheFormatCannotHold) {
  DocumentSpec tooLong = Layout(1);
  tooLong.header1 = std::string(74, 'x');  // 73 bytes lie between 329 and 402
  EXPECT_THROW(Build(tooLong), std::invalid_argument);
  tooLong.header1 = std::string(73, 'x');
  EXPECT_NO_THROW(Build(tooLong));

  DocumentSpec wide = Layout6('1');
  wide.tabs = {LeftTab(99)};
  EXPECT_THROW(Build(wide), std::invalid_argument);
  wide.generation = '2';
  EXPECT_NO_THROW(Build(wide));
}

}  // namespace
