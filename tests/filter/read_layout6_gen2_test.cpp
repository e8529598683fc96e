/*
 * Builds small layout 6 documents byte by byte, reads them and compares the calls the recording
 * host received with an expected list. The tests of the text itself set margins and body with
 * Gen2, make one uninterrupted read with Convert and drop the set-up calls with Body. Tests that
 * stop and resume hold an OpenedDocument instead, because the buffer position and the record have
 * to live on from one read to the next. LookAheadWrap6, which decides whether a line end also ends
 * the paragraph, is called directly at the end, without a document around it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>

#include "convert/read_layout6_gen2_text.h"
#include "filter/reader_checks.h"
#include "input/file_buffer.h"
#include "interface/proc_record.h"

namespace {

using reader_checks::Body;
using reader_checks::Convert;

// The code that ends the text; the reader answers it with OutBreak(2,0).
constexpr int kEnd = 14;
// Sent at the end of a line closed by 12. The set-up ends with the same call, and Body cuts at its
// first occurrence, so a kSingle in an expected body belongs to a line of text.
const std::string kSingle = "OutSpacing(1,240,0,0)";
// Sent at the end of a line closed by 13: twice the 240 of a single-spaced line.
const std::string kDouble = "OutSpacing(1,480,0,0)";

// Margins as the file stores them, 1-based.
DocumentSpec Gen2(ByteVec body, std::uint16_t left = 1, std::uint16_t right = 71) {
  // The record holds margins one lower than stored, and a column is 144 units wide: a stored 10
  // becomes 9 and is sent as 1296. The defaults 1 and 71 thus mean columns 0 and 70.
  DocumentSpec d = Layout6('2');
  d.leftMargin = left;
  d.rightMargin = right;
  d.body = std::move(body);
  return d;
}

// '2' keeps the tab bitmap, '1' has the column table; both read as generation 2.
TEST(ReadLayout6Gen2, FullReadWithTabsMarginsAndDoubleSpacedLine) {
  for (char generation : {'2', '1'}) {
    DocumentSpec d = Gen2(Cat({Bytes("Hi"), Raw({13, kEnd})}), 10, 70);
    d.generation = generation;
    // Tab columns are not shifted by one as margins are: 5 * 144 = 720 and 12 * 144 = 1728.
    d.tabs = {LeftTab(5), LeftTab(12)};
    EXPECT_EQ(Convert(d), Calls({"OutTabsBegin()", "OutTab(1,0,0,720)", "OutTab(1,0,0,1728)",
                                 "OutTabsEnd()", AllAttributesOff(), "OutMargins(1296,9936)",
                                 "OutIndents(0,0,0)", "OutAlign(1)", "OutHeight(24)", kSingle,
                                 Text("Hi"), kDouble, "OutBreak(1,0)", "OutBreak(2,0)"}))
        << generation;
  }
}

// The end code reads the same in both generations, so one body serves both.
TEST(ReadLayout6, RegionLinesComeFirstAndAStopThereReturnsBeforeTheBody) {
  for (char generation : {'2', '3'}) {
    DocumentSpec d = Layout6(generation);
    d.footer2 = "ft";
    d.body = Raw({kEnd});
    OpenedDocument doc(d);
    ASSERT_EQ(doc.result, 0);
    // Makes the host stop at the first paragraph break, which here closes the footer line, not a
    // line of the body.
    doc.host.breakAnswer = [](int n) { return n == 1 ? 1 : 0; };
    // Both reads must open with these calls, since a read that resumes sends tabs, attributes and
    // margins again.
    const std::vector<std::string> start =
        Calls({"OutTabsBegin()", "OutTabsEnd()", AllAttributesOff(), "OutMargins(1296,9936)",
               "OutIndents(0,0,0)", "OutAlign(1)"});
    VwStreamRead(doc.host.buffer(), doc.proc());
    EXPECT_EQ(doc.host.calls,
              Calls({start, "OutBreak(6,0)", "OutRegion(2,3)", Text("ft"), "OutBreak(1,0)"}))
        << generation;
    // Clearing the list lets the second comparison show that the footer text is not sent twice:
    // this read begins its region part with OutBreak(7,0) and goes on to the body.
    doc.host.Clear();
    VwStreamRead(doc.host.buffer(), doc.proc());
    EXPECT_EQ(doc.host.calls, Calls({start, "OutBreak(7,0)", "OutIndents(0,0,0)", "OutAlign(1)",
                                     "OutHeight(24)", kSingle, "OutBreak(2,0)"}))
        << generation;
  }
}

// leftMargin 0: a line of nine characters, then a word of two letters.
TEST(ReadLayout6Gen2, NextLinesFirstWordDecidesWrapAgainstRightMargin) {
  struct Case {
    const char* name;
    ByteVec first;
    std::uint16_t right;  // as stored
    std::vector<std::string> expected;
  };
  // A word that would have fitted on the line before shows that the line was ended on purpose, so
  // the paragraph ends. "abcd efgh" fills 9 columns and "ij" needs 2: with the margin at 10 the
  // sum 11 is too much and the lines are joined, with the margin at 11 it fits and OutBreak(1,0)
  // follows.
  const Case cases[] = {
      {"word does not fit: joined", Bytes("abcd efgh"), 11,
       Calls({Text("abcd efgh"), kSingle, "OutChar(32)", Text("ij"), kSingle, "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"word ends exactly at the margin: fits", Bytes("abcd efgh"), 12,
       Calls({Text("abcd efgh"), kSingle, "OutBreak(1,0)", Text("ij"), kSingle, "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"line ending in a space gets no joining space", Bytes("abcd efg "), 11,
       Calls({Text("abcd efg "), kSingle, Text("ij"), kSingle, "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a closing 255 counts as text: joined, with a space",
       Cat({Bytes("abcd efg"), Raw({0xFF, 0x08})}), 11,
       Calls({Text("abcd efg "), kSingle, "OutChar(32)", Text("ij"), kSingle, "OutBreak(1,0)",
              "OutBreak(2,0)"})},
  };
  for (const Case& c : cases) {
    // The second line is followed directly by the end code, so there is no word to look at and its
    // paragraph ends in every case.
    EXPECT_EQ(
        Body(Convert(Gen2(Cat({c.first, Raw({12}), Bytes("ij"), Raw({12, kEnd})}), 1, c.right))),
        c.expected)
        << c.name;
  }
}

// A byte with its top bit set brings an attribute byte A1, and bit 6 of A1 announces a second one,
// A2. In A1, bits 0, 1 and 2 switch attributes 4, 2 and 3; in A2, bits 1 and 2 switch 10 and 11.
// Without bit 3 of A1 the character loses its top bit, so 0xC1 becomes 65.
TEST(ReadLayout6Gen2, CharactersAndTheirAttributeBytes) {
  struct Case {
    const char* name;
    ByteVec line;
    std::vector<std::string> expected;  // up to the line end
  };
  // Attributes still on are not switched off here: a line end sends spacing and break, nothing
  // more. The leading-space case spells out its own ending because indents come between the two.
  const std::vector<std::string> lineEnd = {kSingle, "OutBreak(1,0)"};
  const Case cases[] = {
      {"A2 brings the crossed script bits; a plain byte switches all off",
       Raw({0xC1, 0x41, 0x02, 0x62}),
       Calls({"OutAttr(4,1)", "OutAttr(10,1)", "OutChar(65)", "OutAttr(4,0)", "OutAttr(10,0)",
              "OutChar(98)", lineEnd})},
      {"every attribute on, in the order of changes", Raw({0xC1, 0x47, 0x06}),
       Calls({"OutAttr(4,1)", "OutAttr(3,1)", "OutAttr(2,1)", "OutAttr(10,1)", "OutAttr(11,1)",
              "OutChar(65)", lineEnd})},
      {"bit 3 of A1 keeps the top bit", Raw({0xE1, 0x0A}),
       Calls({"OutAttr(2,1)", "OutChar(225)", lineEnd})},
      {"255 is sent as a space but is text: no indent", Raw({0xFF, 0x08}),
       Calls({"OutChar(32)", lineEnd})},
      {"0x8C without bit 3 is the character 12 and ends no line", Raw({0x8C, 0x00, 'A'}),
       Calls({"OutChar(12)", "OutChar(65)", lineEnd})},
      {"0xA0 without bit 3 is a leading space", Raw({0xA0, 0x00, 'A'}),
       Calls({"OutChar(65)", kSingle, "OutIndents(144,0,144)", "OutBreak(1,0)",
              "OutIndents(0,0,0)"})},
      {"0xAA without bit 3 is a '*' that can open a command", Raw({0xAA, 0x00, 'n', '*'}),
       Calls({"OutMark(4,0)", Command("*n*"), lineEnd})},
      {"a '*' that opens no command", Bytes("*x"), Calls({Text("*x"), lineEnd})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Body(Convert(Gen2(Cat({c.line, Raw({12, kEnd})})))),
              Calls({c.expected, "OutBreak(2,0)"}))
        << c.name;
  }
}

// leftMargin 0, rightMargin 10 unless the case says otherwise.
TEST(ReadLayout6Gen2, LeadingSpacesBecomeIndents) {
  struct Case {
    const char* name;
    ByteVec body;
    std::vector<std::string> expected;
    // The defaults let a case leave out its margins; the cases that need leftMargin 9 give both.
    std::uint16_t left = 1;
    std::uint16_t right = 11;
  };
  const std::string brk = "OutBreak(1,0)";
  // Follows the break of a paragraph that had indents, so that the next one starts without them.
  const std::string reset = "OutIndents(0,0,0)";
  // The first argument of OutIndents comes from the leading spaces of the paragraph's last line,
  // the third from those of its first line, 144 per space. A single line is both, so four spaces
  // give 576 twice. Columns count from leftMargin: 9 + 2 + 58 = 69 just fits, one letter more
  // joins. In the two-space case with leftMargin 0 the paragraph ends although 2 + 12 exceeds 10.
  const Case cases[] = {
      {"one line with four leading spaces", Cat({Bytes("    word"), Raw({13, kEnd})}),
       Calls({Text("word"), kDouble, "OutIndents(576,0,576)", brk, reset})},
      {"five leading spaces on the first line only",
       Cat({Bytes("     abc"), Raw({12}), Bytes("defg"), Raw({12, kEnd})}),
       Calls({Text("abc"), kSingle, "OutChar(32)", Text("defg"), kSingle, "OutIndents(0,0,720)",
              brk, reset})},
      {"a line of two spaces is not looked ahead from",
       Cat({Bytes("  "), Raw({12}), Bytes("abcdefghijkl"), Raw({12, kEnd})}),
       Calls({kSingle, "OutIndents(288,0,288)", brk, reset, Text("abcdefghijkl"), kSingle, brk})},
      {"an empty line is not looked ahead from",
       Cat({Raw({12}), Bytes("abcdefghijkl"), Raw({12, kEnd})}),
       Calls({kSingle, brk, Text("abcdefghijkl"), kSingle, brk})},
      {"leftMargin 9: two spaces, then a word of 58 fits",
       Cat({Bytes("  "), Raw({12}), Bytes(std::string(58, 'w')), Raw({12, kEnd})}),
       Calls({kSingle, "OutIndents(288,0,288)", brk, reset, Text(std::string(58, 'w')), kSingle,
              brk}),
       10, 70},
      {"leftMargin 9: two spaces, then a word of 59 joins, with no space",
       Cat({Bytes("  "), Raw({12}), Bytes(std::string(59, 'w')), Raw({12, kEnd})}),
       Calls({kSingle, Text(std::string(59, 'w')), kSingle, "OutIndents(0,0,288)", brk, reset}), 10,
       70},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Body(Convert(Gen2(c.body, c.left, c.right))), Calls({c.expected, "OutBreak(2,0)"}))
        << c.name;
  }
}

TEST(ReadLayout6Gen2, EmbeddedCommandCountsTowardsTheLine) {
  // leftMargin 0, rightMargin 12: "ab" and the ten command characters make 12,
  // so the next line's word of one letter no longer fits.
  const ByteVec body = Cat({Bytes("ab*NEW PAGE*"), Raw({12}), Bytes("c"), Raw({12, kEnd})});
  // If the command's characters were not counted, the column would be 2 and "c" would fit, giving
  // OutBreak(1,0) in place of the joining OutChar(32).
  EXPECT_EQ(Body(Convert(Gen2(body, 1, 13))),
            Calls({Text("ab"), "OutMark(4,0)", Command("*NEW PAGE*"), kSingle, "OutChar(32)",
                   Text("c"), kSingle, "OutBreak(1,0)", "OutBreak(2,0)"}));
}

TEST(ReadLayout6Gen2, HostStopsAtAParagraphBreakAndTheNextReadGoesOnThere) {
  const ByteVec body = Cat({Bytes("ab"), Raw({13}), Bytes("  cd"), Raw({12, kEnd})});
  const DocumentSpec d = Gen2(body, 10, 70);
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  doc.host.breakAnswer = [](int n) { return n == 1 ? 1 : 0; };

  VwStreamRead(doc.host.buffer(), doc.proc());
  EXPECT_EQ(Body(doc.host.calls), Calls({Text("ab"), kDouble, "OutBreak(1,0)"}));
  // Three bytes are used up, "ab" and the 13. Looking at the next line must leave no trace in the
  // position, or the next read would lose its leading spaces.
  EXPECT_EQ(BufferTell(doc.host.buffer()), offsets::kText6 + 3);

  doc.host.Clear();
  // The resumed read sends the whole set-up again, with single spacing although the last line was
  // double-spaced. The two spaces are still counted: 2 * 144 = 288.
  VwStreamRead(doc.host.buffer(), doc.proc());
  EXPECT_EQ(
      doc.host.calls,
      Calls({"OutTabsBegin()", "OutTabsEnd()", AllAttributesOff(), "OutMargins(1296,9936)",
             "OutIndents(0,0,0)", "OutAlign(1)", "OutHeight(24)", kSingle, Text("cd"), kSingle,
             "OutIndents(288,0,288)", "OutBreak(1,0)", "OutIndents(0,0,0)", "OutBreak(2,0)"}));
}

TEST(ReadLayout6Gen2, SavedStateResumesWithTheSameCalls) {
  // The bold character at the end of the first paragraph leaves attrBits set.
  const ByteVec body = Cat({Bytes("one "), Raw({0xC2, 0x02}), Raw({13}), Bytes("   two"), Raw({12}),
                            Bytes("three"), Raw({13, kEnd})});
  const DocumentSpec d = Gen2(body, 5, 40);
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  doc.host.breakAnswer = [](int n) { return n == 1 ? 1 : 0; };
  VwStreamRead(doc.host.buffer(), doc.proc());
  // The position has to be put into the record before VwGetData copies the record out, otherwise
  // the block would resume at an older place.
  VwStreamTell(doc.host.buffer(), doc.proc());
  std::uint8_t saved[VW_SAVE_BLOCK_SIZE];
  VwGetData(saved, doc.proc());

  doc.host.Clear();
  // A result of 1 means that one read reached the document end, so the list holds everything after
  // the stop.
  ASSERT_EQ(ReadAll(doc.host), 1);
  const std::vector<std::string> first = doc.host.calls;
  // With attributes off the third call would switch one off; OutAttr(2,1) here shows that the
  // set-up takes them from the record.
  const std::vector<std::string> boldOn = {"OutTabsBegin()", "OutTabsEnd()", "OutAttr(2,1)"};
  // std::equal reads as many entries from the second list as the first has, so the length is
  // checked beforehand.
  ASSERT_GE(first.size(), boldOn.size());
  ASSERT_TRUE(std::equal(boldOn.begin(), boldOn.end(), first.begin()));

  // The record has reached the document end by now. The block must bring back all state the reader
  // uses, and the seek then moves the buffer to the restored position.
  VwSetData(saved, doc.proc());
  ASSERT_EQ(VwStreamSeek(doc.host.buffer(), doc.proc()), 0);
  doc.host.Clear();
  ASSERT_EQ(ReadAll(doc.host), 1);
  EXPECT_EQ(doc.host.calls, first);
}

TEST(ReadLayout6Gen2, EndOfTheDataEndsTheDocumentAsItsEndCode) {
  struct Case {
    const char* name;
    ByteVec body;
    std::vector<std::string> expected;
  };
  // Data that stops within a line gives no spacing and no paragraph break, just OutBreak(2,0). A
  // character whose attribute bytes are cut off is dropped whole: neither it nor its attributes
  // are sent.
  const Case cases[] = {
      {"no text at all", {}, {}},
      {"in the byte loop", Bytes("ab"), Text("ab")},
      {"after a line end", Cat({Bytes("ab"), Raw({12})}),
       Calls({Text("ab"), kSingle, "OutBreak(1,0)"})},
      {"first attribute byte missing", Cat({Bytes("a"), Raw({0xC2})}), Text("a")},
      {"second attribute byte missing", Cat({Bytes("a"), Raw({0xC2, 0x43})}), Text("a")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Body(Convert(Gen2(c.body))), Calls({c.expected, "OutBreak(2,0)"})) << c.name;
  }
}

// The look-ahead on its own, from just after a line end.
TEST(LookAheadWrap6, CountsTheNextLinesFirstWordAndReturnsToWhereItWas) {
  struct Case {
    const char* name;
    ByteVec next;
    std::int16_t column;
    std::int16_t right;
    bool paragraphEnd;
  };
  // The word fits if column plus length is at most right: 8 + 2 = 10 fits, 8 + 3 does not. A
  // character counts once however many attribute bytes follow it, so the seven bytes of the first
  // attribute case make 4 columns. It also counts when those bytes are cut off, unlike in the
  // reader. With no word at all the flag stays true, even at column 20 of 10.
  const Case cases[] = {
      {"word fits exactly", Cat({Bytes("ab"), Raw({12})}), 8, 10, true},
      {"word one too long", Bytes("abc d"), 8, 10, false},
      {"leading spaces are passed over", Bytes("   abc"), 8, 10, false},
      {"a space ends the word", Bytes("ab cdef"), 8, 10, true},
      {"a decoded space ends the word", Raw({'a', 'b', 0xA0, 0x00, 'c'}), 8, 10, true},
      {"a decoded leading space is passed over", Raw({0xA0, 0x00, 'a', 'b', 'c'}), 8, 10, false},
      {"attribute bytes do not count", Raw({0xC1, 0x00, 'b', 0xE3, 0x48, 0x04, 'd'}), 6, 10, true},
      {"bit 6 chains further attribute bytes", Raw({0xC1, 0x40, 0x40, 0x40, 0x00, 'b', 'c'}), 6, 10,
       true},
      {"255, '*' and control bytes count", Raw({0xFF, 0x08, '*', 7}), 8, 10, false},
      {"12 ends the word", Raw({'a', 12, 'b', 'c'}), 8, 10, true},
      {"13 ends the word", Raw({'a', 13, 'b', 'c'}), 8, 10, true},
      {"14 ends the word", Raw({'a', 14, 'b', 'c'}), 8, 10, true},
      {"no word before the line end", Raw({' ', ' ', 13, 'a'}), 20, 10, true},
      {"no word before the end of the data", Bytes("  "), 20, 10, true},
      {"a column already past the margin", Bytes("a"), 20, 10, false},
      {"the sum does not overflow 16 bits", Bytes("a"), SHRT_MAX, 100, false},
      {"data ends in the chain of attribute bytes", Raw({0xC1, 0x40}), 10, 10, false},
      {"data ends at the first attribute byte", Raw({0xC1}), 10, 10, false},
  };
  for (const Case& c : cases) {
    // The leading 'x' moves the starting position to 1, so that a look-ahead returning to the
    // start of the file would be noticed.
    MemoryFile file(Cat({Bytes("x"), c.next}));
    RecordingHost host;
    host.Attach(file);
    host.proc()->rightMargin = c.right;
    ASSERT_EQ(FetchByte(host.buffer()), 'x');
    // Starts as true, so a false afterwards can come only from the call.
    bool paragraphEnd = true;
    LookAheadWrap6(host.buffer(), c.column, paragraphEnd, host.proc());
    EXPECT_EQ(paragraphEnd, c.paragraphEnd) << c.name;
    EXPECT_EQ(BufferTell(host.buffer()), 1u) << c.name;
    // Checks the byte as well as the position; this needs at least one byte in next, which each
    // case has.
    EXPECT_EQ(FetchByte(host.buffer()), c.next[0]) << c.name;
    EXPECT_TRUE(host.calls.empty()) << c.name;
  }
}

}  // namespace
