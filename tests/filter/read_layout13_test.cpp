/*
 * Checks how the reader for layouts 1 to 3 turns stored text into host calls, by building small
 * documents in memory, opening and reading them, and comparing the recorded calls, written as
 * strings, with an expected list. The tests cover where lines join or end a paragraph, leading
 * spaces, character and attribute coding, the document end, stopping and resuming, and header and
 * footer lines. Expected measures count 144 units a column, so column 9 is 1296. The last tests
 * call LookAheadWrap directly on a buffer and a hand-filled record, because its position and host
 * reads don't show in the calls of a whole document.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "convert/read_layout13_text.h"
#include "filter/reader_checks.h"
#include "input/file_buffer.h"
#include "interface/file_buffer_memory.h"
#include "interface/proc_record.h"
#include "kit/call_table.h"
#include "kit/document_builder.h"
#include "kit/memory_file.h"

namespace {

constexpr std::uint32_t kBlock = 2048;  // bytes the host is asked for at a time

using reader_checks::Body;
using reader_checks::Convert;
using reader_checks::Prologue;
using reader_checks::ReadEach;
using reader_checks::WithAttribute;

// Ends a line only as a raw byte. A 13 that results from reducing a coded byte is an ordinary
// character, and one standing where an attribute byte is due is an attribute.
const ByteVec kLineEnd = Raw({13});
// Ends the document; bytes after it are not text. It closes no paragraph, so a body needs kLineEnd
// before it to get a last OutBreak(1,0).
const ByteVec kEnd = Raw({14});

// Builds words of an exact width, which the wrap cases need because one letter more or less
// changes the outcome.
ByteVec Times(char c, int n) {
  return ByteVec(static_cast<std::size_t>(n), static_cast<std::uint8_t>(c));
}

// Margins 1 and 21 as stored: columns 0 and 20, so that short lines wrap.
DocumentSpec Narrow(int layout, ByteVec body) {
  // Only the margins differ from the default layout. With the right margin at column 20, a line of
  // 15 letters and a next word of 5 or 6 is enough to reach both outcomes.
  DocumentSpec d = Layout(layout);
  d.leftMargin = 1;
  d.rightMargin = 21;
  d.body = std::move(body);
  return d;
}

// One document body and what the host must receive for it. The margins are not part of a case;
// they come from the function that builds the document.
struct TextCase {
  const char* name;
  int layout;
  ByteVec body;
  std::vector<std::string> expected;  // the calls after the read prologue
};

// Builds each body with the narrow margins, so the column sums in the case names hold only for a
// right margin of 20. The trace names the case when a comparison fails.
void ExpectBodies(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> calls = Convert(Narrow(c.layout, c.body));
    EXPECT_EQ(Body(calls), c.expected);
  }
}

// Compares the complete call list, prologue included. Margins are stored one higher than their
// column while tabs are not: margin 10 gives 9 * 144 = 1296 and margin 70 gives 69 * 144 = 9936,
// but tab 20 gives 20 * 144 = 2880. The 46 in the decimal tab is the character '.'.
TEST(ReadLayout13, WholeDocumentSendsPrologueThenText) {
  DocumentSpec d = Layout(2);  // margins 10 and 70 as stored
  d.tabs = {LeftTab(20), DecimalTab(30)};
  d.body = Cat({kLineEnd, Bytes("Hello world"), kLineEnd, kEnd});
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  // The host never asks for a stop, so one read call delivers the whole document.
  EXPECT_EQ(ReadAll(doc.host, 1), 1);
  EXPECT_EQ(doc.host.calls,
            Calls({"OutTabsBegin()", "OutTab(1,0,0,2880)", "OutTab(4,46,0,4320)", "OutTabsEnd()",
                   AllAttributesOff(), "OutMargins(1296,9936)", "OutIndents(0,0,0)", "OutAlign(1)",
                   "OutHeight(24)", "OutSpacing(1,240,0,0)", Text("Hello world"), "OutBreak(1,0)",
                   "OutBreak(2,0)"}));
}

// A stored line end is either a wrap or a paragraph end. The reader adds the length of the next
// line's first word to the current column: up to 20 the word would have fitted, so the paragraph
// ends; beyond 20 the lines are one paragraph. A joining space is sent only if the line has text
// and doesn't already end with a space.
TEST(ReadLayout13, LineEndsJoinOrEndParagraphs) {
  // Bodies start with kLineEnd because the first line end after an open is dropped; without it,
  // the first real one vanishes and AB and CD run together. The command case shows why its
  // characters count: 12 + 3 + 6 = 21 joins the lines, while 12 + 6 = 18 would end the paragraph.
  ExpectBodies({
      {"the first line end after open is dropped, the text runs together", 1,
       Cat({Bytes("AB"), kLineEnd, Bytes("CD"), kLineEnd, kEnd}),
       Calls({Text("ABCD"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"an empty line after a text line is a paragraph of its own", 1,
       Cat({kLineEnd, Bytes("Hello"), kLineEnd, kLineEnd, kEnd}),
       Calls({Text("Hello"), "OutBreak(1,0)", "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"an empty line ends its paragraph without a look-ahead, before a long word too", 1,
       Cat({kLineEnd, kLineEnd, Times('x', 25), kLineEnd, kEnd}),
       Calls({"OutBreak(1,0)", Repeat("OutChar(120)", 25), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"15 + 5 fits within column 20: the paragraph ends", 1,
       Cat({kLineEnd, Times('a', 15), kLineEnd, Bytes("bbbbb"), kLineEnd, kEnd}),
       Calls({Repeat("OutChar(97)", 15), "OutBreak(1,0)", Repeat("OutChar(98)", 5), "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"15 + 6 passes column 20: the lines join with one space", 1,
       Cat({kLineEnd, Times('a', 15), kLineEnd, Bytes("bbbbbb"), kLineEnd, kEnd}),
       Calls({Repeat("OutChar(97)", 15), "OutChar(32)", Repeat("OutChar(98)", 6), "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"a wrapped line that ends with a space gets no second space", 2,
       Cat({kLineEnd, Times('a', 14), Bytes(" "), kLineEnd, Bytes("bbbbbb"), kLineEnd, kEnd}),
       Calls({Repeat("OutChar(97)", 14), "OutChar(32)", Repeat("OutChar(98)", 6), "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"the look-ahead passes over the next line's leading spaces", 1,
       Cat({kLineEnd, Times('a', 15), kLineEnd, Bytes("  bbbbbb"), kLineEnd, kEnd}),
       Calls({Repeat("OutChar(97)", 15), "OutChar(32)", Repeat("OutChar(98)", 6),
              "OutIndents(288,0,0)", "OutBreak(1,0)", "OutIndents(0,0,0)", "OutBreak(2,0)"})},
      {"only the next line's first word is measured", 1,
       Cat({kLineEnd, Times('a', 15), kLineEnd, Bytes("bbb cccccc"), kLineEnd, kEnd}),
       Calls({Repeat("OutChar(97)", 15), "OutBreak(1,0)", Text("bbb cccccc"), "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"a next line of nothing but spaces holds no word", 1,
       Cat({kLineEnd, Times('a', 15), kLineEnd, Bytes("     "), kLineEnd, kEnd}),
       Calls({Repeat("OutChar(97)", 15), "OutBreak(1,0)", Repeat("OutCharKind(32,7)", 5),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a line of three spaces is measured from column 0: 3 + 17 fits", 1,
       Cat({kLineEnd, Bytes("   "), kLineEnd, Times('x', 17), kLineEnd, kEnd}),
       Calls({Repeat("OutCharKind(32,7)", 3), "OutBreak(1,0)", Repeat("OutChar(120)", 17),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"3 + 18 does not fit: no joining space, the spaces indent the first line", 1,
       Cat({kLineEnd, Bytes("   "), kLineEnd, Times('x', 18), kLineEnd, kEnd}),
       Calls({Repeat("OutCharKind(32,7)", 3), Repeat("OutChar(120)", 18), "OutIndents(0,0,432)",
              "OutBreak(1,0)", "OutIndents(0,0,0)", "OutBreak(2,0)"})},
      {"a '*' that opens no command is a character counted in the column", 1,
       Cat({kLineEnd, Times('a', 14), Bytes("*"), kLineEnd, Bytes("bbbbbb"), kLineEnd, kEnd}),
       Calls({Repeat("OutChar(97)", 14), "OutChar(42)", "OutChar(32)", Repeat("OutChar(98)", 6),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"each character of a command counts in the column", 1,
       Cat({kLineEnd, Times('a', 12), Bytes("*N*"), kLineEnd, Bytes("bbbbbb"), kLineEnd, kEnd}),
       Calls({Repeat("OutChar(97)", 12), "OutMark(4,0)", Command("*N*"), "OutChar(32)",
              Repeat("OutChar(98)", 6), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a last paragraph closed by 14 alone gets no paragraph break", 1,
       Cat({kLineEnd, Bytes("AB"), kEnd}), Calls({Text("AB"), "OutBreak(2,0)"})},
  });
}

// Columns 5 and 20: a text line counts from the left margin, a line of
// nothing but spaces from column 0.
TEST(ReadLayout13, LookAheadCountsFromTheLeftMarginButNotOnABlankLine) {
  // Starting from the other column would reverse these results: counted from 0, 10 + 10 = 20 would
  // fit and end the paragraph, and counted from 5, the blank line's 5 + 3 + 17 = 25 would join the
  // lines.
  const TextCase cases[] = {
      {"5 + 10 + 10 and 5 + 10 + 6 pass column 20: three lines join", 1,
       Cat({kLineEnd, Times('a', 10), kLineEnd, Times('b', 10), kLineEnd, Times('c', 6), kLineEnd,
            kEnd}),
       Calls({Repeat("OutChar(97)", 10), "OutChar(32)", Repeat("OutChar(98)", 10), "OutChar(32)",
              Repeat("OutChar(99)", 6), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"three spaces and a word of 17 fit: 3 + 17", 2,
       Cat({kLineEnd, Bytes("   "), kLineEnd, Times('x', 17), kLineEnd, kEnd}),
       Calls({Repeat("OutCharKind(32,7)", 3), "OutBreak(1,0)", Repeat("OutChar(120)", 17),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentSpec d = Narrow(c.layout, c.body);
    // Stored 6 is column 5. It replaces the 1 that Narrow has just set, so it must follow that
    // call.
    d.leftMargin = 6;
    EXPECT_EQ(Body(Convert(d)), c.expected);
  }
}

// The third number of OutIndents comes from the first line's leading spaces and the first number
// from the last line's. A paragraph of one line is both, so four spaces give 4 * 144 = 576 twice.
// The indents are known only when the paragraph closes, so they go out just before its break and
// are reset to zero after it; with no indent, neither call is sent.
TEST(ReadLayout13, LeadingSpacesBecomeIndents) {
  // The spaces are not sent as characters but still count in the column: 5 + 10 + 6 = 21 is what
  // joins the two lines of the second case.
  ExpectBodies({
      {"spaces after the dropped first line end still lead the line", 1,
       Cat({kLineEnd, Bytes("    Hi"), kLineEnd, kEnd}),
       Calls({Text("Hi"), "OutIndents(576,0,576)", "OutBreak(1,0)", "OutIndents(0,0,0)",
              "OutBreak(2,0)"})},
      {"first line of five spaces, last line of none", 1,
       Cat({kLineEnd, Bytes("     ABCDEFGHIJ"), kLineEnd, Bytes("KLMNOP"), kLineEnd, kEnd}),
       Calls({Text("ABCDEFGHIJ"), "OutChar(32)", Text("KLMNOP"), "OutIndents(0,0,720)",
              "OutBreak(1,0)", "OutIndents(0,0,0)", "OutBreak(2,0)"})},
      {"first line of none, last line of four", 1,
       Cat({kLineEnd, Bytes("ABCDEFGHIJKLMNO"), kLineEnd, Bytes("    PQRSTU"), kLineEnd, kEnd}),
       Calls({Text("ABCDEFGHIJKLMNO"), "OutChar(32)", Text("PQRSTU"), "OutIndents(576,0,0)",
              "OutBreak(1,0)", "OutIndents(0,0,0)", "OutBreak(2,0)"})},
      {"the spaces of a middle line count for nothing", 1,
       Cat({kLineEnd, Bytes("ABCDEFGHIJKLMNO"), kLineEnd, Bytes("  PQRSTUVWXYZAB"), kLineEnd,
            Bytes("CDEFGH"), kLineEnd, kEnd}),
       Calls({Text("ABCDEFGHIJKLMNO"), "OutChar(32)", Text("PQRSTUVWXYZAB"), "OutChar(32)",
              Text("CDEFGH"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"an indented paragraph resets the indents for the next one", 1,
       Cat({kLineEnd, Bytes("  A"), kLineEnd, Bytes("B"), kLineEnd, kEnd}),
       Calls({Text("A"), "OutIndents(288,0,288)", "OutBreak(1,0)", "OutIndents(0,0,0)", Text("B"),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"spaces inside a line are sent", 1, Cat({kLineEnd, Bytes("A  B"), kLineEnd, kEnd}),
       Calls({Text("A  B"), "OutBreak(1,0)", "OutBreak(2,0)"})},
  });
}

// A byte with its top bit set takes the next byte as its attributes. Line end, document end and 12
// are recognised on the raw byte, before the top bit is removed, so 0x8D gives a plain character
// 13. Leading spaces and '*' are recognised afterwards, so 0xA0 indents and 0xAA can open a
// command.
TEST(ReadLayout13, CharactersOfLayouts1And2) {
  // Attribute changes go out just before the character that needs them, so a paragraph whose last
  // letter is styled closes without switching the style off.
  ExpectBodies({
      {"a top-bit byte is its low seven bits with the attribute byte's bits", 2,
       Cat({kLineEnd, WithAttribute("A", 0x02), WithAttribute("B", 0x03), Bytes("C"), kLineEnd,
            kEnd}),
       Calls({"OutAttr(2,1)", "OutChar(65)", "OutAttr(4,1)", "OutChar(66)", "OutAttr(4,0)",
              "OutAttr(2,0)", "OutChar(67)", "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"the whole attribute byte counts, script bits included", 1,
       Cat({kLineEnd, WithAttribute("A", 0x18), kLineEnd, kEnd}),
       Calls({"OutAttr(10,1)", "OutAttr(11,1)", "OutChar(65)", "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"0x8D with its attribute byte is the character 13 and ends no line", 1,
       Cat({kLineEnd, Bytes("A"), Raw({0x8D, 0}), Bytes("B"), kLineEnd, kEnd}),
       Calls({Text("A\rB"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"0xA0 with its attribute byte is a leading space", 1,
       Cat({kLineEnd, Raw({0xA0, 0, 0xA0, 0}), Bytes("Hi"), kLineEnd, kEnd}),
       Calls({Text("Hi"), "OutIndents(288,0,288)", "OutBreak(1,0)", "OutIndents(0,0,0)",
              "OutBreak(2,0)"})},
      {"0xAA with its attribute byte is a '*' that may open a command", 1,
       Cat({kLineEnd, Raw({0xAA, 0}), Bytes("N*"), kLineEnd, kEnd}),
       Calls({"OutMark(4,0)", Command("*N*"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"12 is passed over; 7 is an ordinary character here", 1,
       Cat({kLineEnd, Bytes("A"), Raw({7}), Bytes("B"), Raw({12}), Bytes("C"), kLineEnd, kEnd}),
       Calls({"OutChar(65)", "OutChar(7)", "OutChar(66)", "OutChar(67)", "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"layouts 1 and 2 remap nothing", 1, Cat({kLineEnd, Raw({0x1F, 0x0F}), kLineEnd, kEnd}),
       Calls({"OutChar(31)", "OutChar(15)", "OutBreak(1,0)", "OutBreak(2,0)"})},
  });
}

// In layout 3 only a byte with both top bits set takes an attribute byte. Bits 5-4 of that byte
// replace the two top bits: 0xF0 with 0x20 keeps 0x30 and gains 0x80, giving 0xB0, which the
// remapping turns into 0xB3, or 179. 0xE0 with 00 is the exception, since it would otherwise
// become a space.
TEST(ReadLayout13, CharactersOfLayout3) {
  // In the 0x1F case, bits 5-4 are 01 and make the letter A, while the low four bits switch on
  // four attributes. Bit 4 therefore belongs to the character and must not switch on a fifth.
  ExpectBodies({
      {"0xE0 with bits 5-4 of 00 stays 0xE0", 3, Cat({kLineEnd, Raw({0xE0, 0x00}), kEnd}),
       Calls({"OutChar(224)", "OutBreak(2,0)"})},
      {"0xE0 with bits 5-4 of 11 stays 0xE0 as well; 0xE1 loses both top bits", 3,
       Cat({kLineEnd, Raw({0xE0, 0x30, 0xE1, 0x00}), kEnd}),
       Calls({"OutChar(224)", "OutChar(33)", "OutBreak(2,0)"})},
      {"0xF0 with 10 becomes 0xB0, then 0xB3 by the remapping", 3,
       Cat({kLineEnd, Raw({0xF0, 0x20}), kEnd}), Calls({"OutChar(179)", "OutBreak(2,0)"})},
      {"bits 5-4 of 01 keep bit 6: 0xC1 is A", 3, Cat({kLineEnd, Raw({0xC1, 0x10}), kEnd}),
       Calls({"OutChar(65)", "OutBreak(2,0)"})},
      {"only bits 0 to 3 of the attribute byte are attributes", 3,
       Cat({kLineEnd, Raw({0xC1, 0x1F}), Bytes("A"), kEnd}),
       Calls({"OutAttr(4,1)", "OutAttr(3,1)", "OutAttr(2,1)", "OutAttr(11,1)", "OutChar(65)",
              "OutAttr(4,0)", "OutAttr(3,0)", "OutAttr(2,0)", "OutAttr(11,0)", "OutChar(65)",
              "OutBreak(2,0)"})},
      {"a byte with bit 7 alone has no attribute byte", 3, Cat({kLineEnd, Raw({0x8D, 0x41}), kEnd}),
       Calls({"OutChar(141)", "OutChar(65)", "OutBreak(2,0)"})},
      {"a reduced byte can become a '*' that opens a command", 3,
       Cat({kLineEnd, Raw({0xEA, 0x00}), Bytes("N*"), kEnd}),
       Calls({"OutMark(4,0)", Command("*N*"), "OutBreak(2,0)"})},
  });
}

// Sends all the bytes as one line, so the result also shows that no remapped value is taken for a
// control code or remapped a second time.
TEST(ReadLayout13, Layout3RemapsEachRangeInOrder) {
  struct Pair {
    int from, to;
  };
  // Neighbouring pairs often share one shift, being two points of the same range: 0x12 to 0xEB and
  // 0x15 to 0xEE both add 0xD9, and 0xB2 to 0xBF and 0xB8 to 0xC5 both add 0x0D. 0x21 and 0xAF lie
  // outside the ranges and stay as they are.
  const Pair pairs[] = {
      {0x0E, 0x0E}, {0x0F, 0xE4}, {0x11, 0xE6}, {0x12, 0xEB}, {0x15, 0xEE},
      {0x16, 0xF0}, {0x19, 0xF3}, {0x1A, 0xF6}, {0x1E, 0xFA}, {0x1F, 0xFE},
      {0x21, 0x21}, {0xAF, 0xAF}, {0xB0, 0xB3}, {0xB1, 0xB4}, {0xB2, 0xBF},
      {0xB8, 0xC5}, {0xB9, 0xD9}, {0xBB, 0xDB}, {0xBC, 0xE0}, {0xBF, 0xE3},
  };
  ByteVec body = kLineEnd;
  std::vector<std::string> expected;
  for (const Pair& p : pairs) {
    // 0x0E is the document end as a byte; it is reached here through the
    // attribute path, as 0xCE with bits 5-4 of 00.
    if (p.from == 0x0E) {
      body.insert(body.end(), {0xCE, 0x00});
    } else {
      body.push_back(static_cast<std::uint8_t>(p.from));
    }
    // The recorded calls hold decimal numbers, so 0xE4 is expected as OutChar(228).
    expected.push_back("OutChar(" + std::to_string(p.to) + ")");
  }
  body.push_back(14);
  expected.push_back("OutBreak(2,0)");
  EXPECT_EQ(Body(Convert(Narrow(3, body))), expected);
}

// Data that stops anywhere, even halfway through a character or a command, must still close the
// document with OutBreak(2,0).
TEST(ReadLayout13, EndOfDataEndsTheDocumentAsCode14Does) {
  // Without a byte 12 the open finds no start of text and leaves the reader at the end of the
  // data, so AB must not appear in the calls.
  DocumentSpec noMark = Narrow(1, Bytes("AB"));
  noMark.writeMark = false;
  struct EndCase {
    const char* name;
    DocumentSpec spec;
    std::vector<std::string> expected;
  };
  // A byte whose attribute byte is missing is dropped whole, so 0xC1 sends nothing. An unfinished
  // command word such as *N goes out as plain characters, while an unfinished *GRAPH has already
  // been recognised and keeps the text it has.
  const EndCase cases[] = {
      {"inside a line", Narrow(1, Cat({kLineEnd, Bytes("AB")})),
       Calls({Text("AB"), "OutBreak(2,0)"})},
      {"where an attribute byte is due", Narrow(2, Cat({kLineEnd, Bytes("A"), Raw({0xC1})})),
       Calls({"OutChar(65)", "OutBreak(2,0)"})},
      {"where a layout-3 attribute byte is due",
       Narrow(3, Cat({kLineEnd, Bytes("A"), Raw({0xC1})})),
       Calls({"OutChar(65)", "OutBreak(2,0)"})},
      {"just after a line end", Narrow(1, Cat({kLineEnd, Bytes("AB"), kLineEnd})),
       Calls({Text("AB"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"inside a command word", Narrow(1, Cat({kLineEnd, Bytes("*N")})),
       Calls({Text("*N"), "OutBreak(2,0)"})},
      {"inside a command's text", Narrow(1, Cat({kLineEnd, Bytes("*GRAPH x")})),
       Calls({Command("*GRAPH x"), "OutBreak(2,0)"})},
      {"at once: an empty text area", Narrow(1, {}), Calls({"OutBreak(2,0)"})},
      {"at once: no byte 12 before the text", noMark, Calls({"OutBreak(2,0)"})},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedDocument doc(c.spec);
    ASSERT_EQ(doc.result, 0);
    EXPECT_EQ(ReadAll(doc.host, 1), 1);
    EXPECT_EQ(Body(doc.host.calls), c.expected);
    // A read after the end only says so again.
    doc.host.Clear();
    VwStreamRead(doc.host.buffer(), doc.proc());
    // The whole list is compared, not just the part after the prologue, because a read after the
    // end must not send a prologue either.
    EXPECT_EQ(doc.host.calls, Calls({"OutBreak(2,0)"}));
  }
}

// Three paragraphs: an indented one, a bold one, a plain one.
DocumentSpec ThreeParagraphs(int layout) {
  // Uses the default margins, where each following word easily fits on the line before it; every
  // line end therefore closes a paragraph.
  DocumentSpec d = Layout(layout);
  d.body = Cat({kLineEnd, Bytes("    One"), kLineEnd, WithAttribute("Two", 0x02), kLineEnd,
                Bytes("Three"), kLineEnd, kEnd});
  return d;
}

// A stop ends the read call at that break. The next call sends the prologue again and goes on with
// the following byte.
TEST(ReadLayout13, HostStopsAtEachParagraphAndTheNextReadGoesOn) {
  OpenedDocument doc(ThreeParagraphs(1));
  ASSERT_EQ(doc.result, 0);
  doc.host.breakAnswer = reader_checks::AlwaysStop;
  const auto reads = ReadEach(doc.host);
  const std::vector<std::string> prologue = Prologue("OutMargins(1296,9936)", false);
  // Bold is still on when the third read begins, and says so first.
  std::vector<std::string> boldPrologue = prologue;
  // Entries 0 and 1 are the tab list's begin and end, so the attributes start at 2. Giving the
  // document a tab would move this index.
  boldPrologue[2] = "OutAttr(2,1)";
  // Three paragraphs make three stops, and a fourth read finds only the end. The size is asserted
  // first because the lines below index all four.
  ASSERT_EQ(reads.size(), 4u);
  // The stop comes before the indents are taken back; the next read's set-up does that.
  EXPECT_EQ(reads[0], Calls({prologue, Text("One"), "OutIndents(576,0,576)", "OutBreak(1,0)"}));
  EXPECT_EQ(reads[1], Calls({prologue, "OutAttr(2,1)", Text("Two"), "OutBreak(1,0)"}));
  EXPECT_EQ(reads[2], Calls({boldPrologue, "OutAttr(2,0)", Text("Three"), "OutBreak(1,0)"}));
  // The end has not been reported yet, so this read still begins with the prologue, unlike a read
  // made after OutBreak(2,0).
  EXPECT_EQ(reads[3], Calls({prologue, "OutBreak(2,0)"}));
}

// If the pending drop of the first line end were not saved, the resumed reading would take that
// byte for an empty line and send an extra OutBreak(1,0).
TEST(ReadLayout13, SaveBeforeTheFirstReadKeepsTheFirstLineEndDropped) {
  OpenedDocument doc(ThreeParagraphs(1));
  ASSERT_EQ(doc.result, 0);
  // Tell must come before the block is taken: it writes the current position into the record,
  // where textOffset is still 0 after an open.
  VwStreamTell(doc.host.buffer(), doc.proc());
  const auto block = doc.SaveBlock();
  ASSERT_EQ(ReadAll(doc.host, 1), 1);
  const std::vector<std::string> first = doc.host.calls;
  // The record must be restored before the seek, which takes its target from it.
  VwSetData(block.data(), doc.proc());
  VwStreamSeek(doc.host.buffer(), doc.proc());
  doc.host.Clear();
  ASSERT_EQ(ReadAll(doc.host, 1), 1);
  EXPECT_EQ(doc.host.calls, first);
  // The open sets this to 1; reading past the first line end must clear it, or a later line end
  // would be dropped too.
  EXPECT_EQ(doc.proc()->firstLine, 0);
}

// Both header lines share one region, opened by OutBreak(6,0) and OutRegion and closed by
// OutBreak(7,0); the footer gets its own. Indents and alignment are reset after each line, so
// centring is sent again for H2. Height and spacing wait until the regions are closed and come
// directly before the text.
TEST(ReadLayout13, HeaderAndFooterLinesComeBeforeTheText) {
  DocumentSpec d = Layout(2);
  d.header1 = "H1";
  d.header2 = "H2";
  d.footer1 = "F1";
  d.headerAlign = Align::Centre;
  d.footerAlign = Align::Centre;
  d.body = Cat({kLineEnd, Bytes("Text"), kLineEnd, kEnd});
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  EXPECT_EQ(ReadAll(doc.host, 1), 1);
  EXPECT_EQ(
      doc.host.calls,
      Calls({"OutTabsBegin()",    "OutTabsEnd()",  AllAttributesOff(), "OutMargins(1296,9936)",
             "OutIndents(0,0,0)", "OutAlign(1)",   "OutBreak(6,0)",    "OutRegion(1,3)",
             "OutAlign(3)",       Text("H1"),      "OutBreak(1,0)",  //
             "OutIndents(0,0,0)", "OutAlign(1)",   "OutAlign(3)",      Text("H2"),
             "OutBreak(1,0)",
             "OutBreak(7,0)",  //
             "OutIndents(0,0,0)", "OutAlign(1)",   "OutBreak(6,0)",    "OutRegion(2,3)",
             "OutAlign(3)",       Text("F1"),      "OutBreak(1,0)",    "OutBreak(7,0)",  //
             "OutIndents(0,0,0)", "OutAlign(1)",   "OutHeight(24)",    "OutSpacing(1,240,0,0)",
             Text("Text"),        "OutBreak(1,0)", "OutBreak(2,0)"}));
}

// The footer region must open even though the first footer line is absent. A stop inside it leaves
// the region open between two reads, and the record has to remember that.
TEST(ReadLayout13, StopAtALoneSecondFooterLineClosesItInTheNextRead) {
  DocumentSpec d = Layout(3);
  d.footer2 = "F2";
  d.body = Cat({kLineEnd, Bytes("Text"), kLineEnd, kEnd});
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  // Stops at the break after F2 but not at the one after the text, which makes exactly two reads.
  doc.host.breakAnswer = [](int n) { return n == 1 ? 1 : 0; };
  const auto reads = ReadEach(doc.host);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0], Calls({"OutTabsBegin()", "OutTabsEnd()", AllAttributesOff(),
                             "OutMargins(1296,9936)", "OutIndents(0,0,0)", "OutAlign(1)",
                             "OutBreak(6,0)", "OutRegion(2,3)", Text("F2"), "OutBreak(1,0)"}));
  // The prologue comes first even with a region open; only then does OutBreak(7,0) close it. F2
  // must not be sent again.
  EXPECT_EQ(reads[1],
            Calls({"OutTabsBegin()", "OutTabsEnd()", AllAttributesOff(), "OutMargins(1296,9936)",
                   "OutIndents(0,0,0)", "OutAlign(1)", "OutBreak(7,0)", "OutIndents(0,0,0)",
                   "OutAlign(1)", "OutHeight(24)", "OutSpacing(1,240,0,0)", Text("Text"),
                   "OutBreak(1,0)", "OutBreak(2,0)"}));
}

// LookAheadWrap on its own, over a buffer that stands at the next line.
struct LookAhead {
  // Fills in by hand just the fields these tests need; calloc leaves the rest of the record zero.
  // The right margin is a column counted from 0, as it is after an open, not the stored value. The
  // file must exist before the buffer that reads through its host handle.
  LookAhead(int layout, ByteVec bytes, std::int16_t rightMargin) : file(std::move(bytes)) {
    fb = CreateFileBuffer(file.host());
    proc = static_cast<ProcRecord*>(std::calloc(1, sizeof(ProcRecord)));
    proc->fileBuffer = fb;
    proc->layoutCode = static_cast<std::uint8_t>(layout);
    proc->rightMargin = rightMargin;
  }
  // Runs before the members are destroyed, so the buffer is released while its file still exists.
  ~LookAhead() {
    ReleaseFileBuffer(fb);
    std::free(proc);
  }
  // The flag starts true because LookAheadWrap can only clear it; starting from false, every case
  // would report a join.
  bool ParagraphEnds(std::int16_t column) {
    bool paragraphEnd = true;
    LookAheadWrap(fb, column, paragraphEnd, proc);
    return paragraphEnd;
  }
  MemoryFile file;
  FileBuffer* fb;
  ProcRecord* proc;
};

// Each case is column plus word length against 20. The measure works on raw bytes and so differs
// from the reader: 12 counts as a letter although the reader passes over it, and a space with its
// top bit set belongs to the word.
TEST(LookAheadWrap, MeasuresTheFirstWordAgainstTheRightMargin) {
  struct Case {
    const char* name;
    int layout;
    std::int16_t column;
    ByteVec next;
    bool paragraphEnds;
  };
  // The two 0x8D cases show the codings apart. In layout 3 the 13 after it ends the word, and 15 +
  // 1 = 16 fits. In layout 2 that 13 is the attribute byte, so the six letters after it count too,
  // and 15 + 7 = 22 does not fit.
  const Case cases[] = {
      {"column + count equal to the margin fits", 1, 15, Cat({Bytes("bbbbb"), kLineEnd}), true},
      {"one more does not", 1, 15, Cat({Bytes("bbbbbb"), kLineEnd}), false},
      {"no word before the line end", 1, 15, Cat({Bytes("   "), kLineEnd}), true},
      {"no word before the document end", 1, 15, Raw({14}), true},
      {"no word before the end of the data", 1, 15, {}, true},
      {"12 and '*' count as letters", 1, 19, Raw({12, 42, 13}), false},
      {"the attribute byte is passed over, even when it is 13", 1, 15,
       Cat({WithAttribute("bbbbbb", 13), kLineEnd}), false},
      {"a top-bit space counts as a letter", 1, 20, Raw({0xA0, 0, 13}), false},
      {"in layout 3 bit 7 alone brings no attribute byte", 3, 15,
       Cat({Raw({0x8D, 13}), Bytes("bbbbbb"), kLineEnd}), true},
      {"in layouts 1 and 2 it does", 2, 15, Cat({Raw({0x8D, 13}), Bytes("bbbbbb"), kLineEnd}),
       false},
      {"a column past the margin already", 1, 25, Cat({Bytes("b"), kLineEnd}), false},
      {"leading spaces are passed over", 1, 15, Cat({Bytes("  bbbbbb"), kLineEnd}), false},
      {"styled letters inside a plain word count with it", 1, 15,
       Cat({Bytes("bbb"), WithAttribute("bbb", 0x02), kLineEnd}), false},
      {"a plain word ended by a space fits", 1, 15, Cat({Bytes("bbbbb bbbbbb"), kLineEnd}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookAhead la(c.layout, c.next, 20);
    EXPECT_EQ(la.ParagraphEnds(c.column), c.paragraphEnds);
    // However far the measure went, the buffer must stand at the next line's first byte again, or
    // the reader would lose that text.
    EXPECT_EQ(BufferTell(la.fb), 0u);
  }
}

// The word is q at kBlock - 3 and four z, the last two in the second block, closed by the 13 at
// kBlock + 2.
TEST(LookAheadWrap, NeverSetsTheFlagAndReturnsAcrossABlockBoundary) {
  ByteVec data(kBlock + 20, 'z');
  data[kBlock - 3] = 'q';
  data[kBlock + 2] = 13;
  LookAhead la(1, data, 20);
  FetchByte(la.fb);  // the first block is in hand
  BufferSeek(la.fb, kBlock - 3);
  // Starts false although the word fits (0 + 5 is within 20), so a function that set the flag to
  // true would be caught.
  bool paragraphEnd = false;
  // "qzzzz" runs into the next block and fits: the flag stays as it was.
  LookAheadWrap(la.fb, 0, paragraphEnd, la.proc);
  EXPECT_FALSE(paragraphEnd);
  EXPECT_EQ(BufferTell(la.fb), kBlock - 3);
  // The first block was replaced during the measure and has to be fetched again. Only this place
  // holds a q, so a wrong position or a stale block would give z.
  EXPECT_EQ(FetchByte(la.fb), 'q');
}

// From column 15 the sixth letter already makes 21, so the answer is known within the first block.
// Measuring the whole word would cost further host reads for each line end before a long run of
// text.
TEST(LookAheadWrap, StopsReadingOnceTheWordCannotFit) {
  ByteVec data(3 * kBlock, 'z');  // one word three blocks long
  LookAhead la(1, data, 20);
  EXPECT_FALSE(la.ParagraphEnds(15));
  // The count also covers the way back: the start is still in the block in hand, so returning to
  // it needs no read.
  EXPECT_EQ(la.file.reads, 1);
}

}  // namespace
