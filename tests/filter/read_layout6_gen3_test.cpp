/*
 * Reads layout 6 documents of generation 3, whose lines start with flag bytes and end with 13, and
 * compares the host calls with expected lists. The flags make a line text, a page break or a
 * ruler, and decide whether a text line ends its paragraph. A ruler line changes tab stops and
 * margins in the record itself, so several tests inspect the record, or stop, save and restore, to
 * see that the changes last. Gen3 and Ruler build the bytes; Convert and Body give the calls that
 * follow the set-up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "convert/read_layout6_gen3_text.h"
#include "filter/reader_checks.h"
#include "interface/proc_record.h"

namespace {

using reader_checks::Body;
using reader_checks::Convert;

// Ends the text where the first flag byte of a line would stand; inside a page-break line the same
// value is passed over.
constexpr int kEnd = 14;
// Belongs to the set-up. Unlike generation 2, the line ends in these tests send no spacing of
// their own.
const std::string kSpacing = "OutSpacing(1,240,0,0)";
const std::string kBreak = "OutBreak(1,0)";

// Margins as the file stores them, 1-based.
DocumentSpec Gen3(ByteVec body, std::uint16_t left = 1, std::uint16_t right = 71) {
  // The defaults 1 and 71 become columns 0 and 70 in the record, which is why rulers without
  // margin marks send OutMargins(0,10080) below: 70 * 144 = 10080.
  DocumentSpec d = Layout6('3');
  d.leftMargin = left;
  d.rightMargin = right;
  d.body = std::move(body);
  return d;
}

// Flag byte, three bytes the reader passes over, the marks, and 13.
ByteVec Ruler(std::string_view marks, std::uint8_t flag = 0x0C) {
  // Mark positions start at 0 with the first byte after the three that are passed over.
  return Cat({Raw({flag, 0, 0, 0}), Bytes(marks), Raw({13})});
}

TEST(ReadLayout6Gen3, FullReadOfAWrappedLineAndAParagraphEnd) {
  // 0x10 opens a text line that does not end its paragraph, so its 13 turns into a joining space.
  // 0x50 has bit 6 set and brings a second flag byte, whose bit 0 makes the next 13 a paragraph
  // end.
  DocumentSpec d = Gen3(Raw({0x10, 0x48, 0x69, 13, 0x50, 0x01, 0x41, 13, kEnd}), 10, 70);
  d.tabs = {LeftTab(8)};
  EXPECT_EQ(Convert(d),
            Calls({"OutTabsBegin()", "OutTab(1,0,0,1152)", "OutTabsEnd()", AllAttributesOff(),
                   "OutMargins(1296,9936)", "OutIndents(0,0,0)", "OutAlign(1)", "OutHeight(24)",
                   kSpacing, Text("Hi"), "OutChar(32)", Text("A"), kBreak, "OutBreak(2,0)"}));
}

TEST(ReadLayout6Gen3, FlagBytesDecideTheKindOfLineAndTheParagraphEnd) {
  struct Case {
    const char* name;
    ByteVec flags;
    std::vector<std::string> expected;  // for the flags, then "A", 13, 14
  };
  // The end code sends no paragraph break for a paragraph still open, so a joined line is followed
  // directly by OutBreak(2,0).
  const std::vector<std::string> joined = Calls({Text("A"), "OutChar(32)"});
  const std::vector<std::string> ended = Calls({Text("A"), kBreak});
  // Bit 6 of a flag byte announces another one. A paragraph ends only with exactly two flag bytes
  // and bit 0 set in the second; the same bit in the first, or in a third, does nothing. The case
  // with 65538 bytes would look like two if they were counted in 16 bits. In the two ruler cases
  // the "A" added below is the third byte passed over, so no marks are left.
  const Case cases[] = {
      {"two flag bytes, bit 0 of the second", Raw({0x50, 0x01}), ended},
      {"two flag bytes, bit 0 of the second, bit 4 clear", Raw({0x40, 0x01}), ended},
      {"bit 0 of the second flag byte clear", Raw({0x41, 0x00}), joined},
      {"one flag byte with bit 0", Raw({0x01}), joined},
      {"three flag bytes", Raw({0x40, 0x40, 0x01}), joined},
      {"65538 flag bytes are not two", Cat({ByteVec(65537, 0x40), Raw({0x01})}), joined},
      {"flag byte 0 is a text line", Raw({0x00}), joined},
      {"bit 4 set with bits 2 and 3 is a text line", Raw({0x1C}), joined},
      {"page-break line: the rest of the line is not sent", Raw({0x08}), {"OutMark(4,0)"}},
      {"page-break line with a second flag byte", Raw({0x48, 0x01}), {"OutMark(4,0)"}},
      {"a 14 in a page-break line is passed over", Raw({0x08, kEnd, 13, 0x10}),
       Calls({"OutMark(4,0)", joined})},
      {"flag byte 12 is a ruler line",
       Raw({12, 0, 0}),
       {"OutTabsBegin()", "OutTabsEnd()", "OutMargins(0,10080)"}},
      {"flag byte 13 is a ruler line",
       Raw({13, 0, 0}),
       {"OutTabsBegin()", "OutTabsEnd()", "OutMargins(0,10080)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Body(Convert(Gen3(Cat({c.flags, Bytes("A"), Raw({13, kEnd})})))),
              Calls({c.expected, "OutBreak(2,0)"}))
        << c.name;
  }
}

TEST(ReadLayout6Gen3, TextLineCharacters) {
  struct Case {
    const char* name;
    ByteVec line;  // after the flag byte 0x10
    std::vector<std::string> expected;
  };
  // A paragraph-end line "z" follows; its plain character switches attributes off.
  const std::vector<std::string> z = Calls({Text("z"), kBreak});
  // Three leading spaces on the first line give 3 * 144 = 432 as first-line indent; the left
  // indent is 0 because "z", the last line, has none.
  const std::vector<std::string> firstIndented3 =
      Calls({Text("z"), "OutIndents(0,0,432)", kBreak, "OutIndents(0,0,0)"});
  // The joining space is sent at the line end, before the next line's attributes are known: after
  // 0xE1 0x0A it goes out with attribute 2 still on, and "z" switches it off. A line ending in a
  // real space gets none, but 255 counts as text and does. Leading spaces are counted for the
  // indent instead of being sent, so a line of nothing but spaces still needs its joining space.
  const Case cases[] = {
      {"12 is an ordinary character", Raw({'a', 12, 'b'}),
       Calls({"OutChar(97)", "OutChar(12)", "OutChar(98)", "OutChar(32)", z})},
      {"an empty line is joined by one space", {}, Calls({"OutChar(32)", z})},
      {"a line ending in a space after text gets no joining space", Bytes("a "),
       Calls({Text("a "), z})},
      {"a line of nothing but spaces is joined by one space", Bytes("   "),
       Calls({"OutChar(32)", firstIndented3})},
      {"attribute bytes", Raw({0xC1, 0x41, 0x02, 0x62}),
       Calls({"OutAttr(4,1)", "OutAttr(10,1)", "OutChar(65)", "OutAttr(4,0)", "OutAttr(10,0)",
              "OutChar(98)", "OutChar(32)", z})},
      {"bit 3 of A1 keeps the top bit", Raw({0xE1, 0x0A}),
       Calls({"OutAttr(2,1)", "OutChar(225)", "OutChar(32)", "OutAttr(2,0)", z})},
      {"255 is sent as a space but is text", Raw({0xFF, 0x08}),
       Calls({"OutChar(32)", "OutChar(32)", z})},
      {"0xA0 without bit 3 is a leading space", Raw({0xA0, 0x00, 'b'}),
       Calls({Text("b z"), "OutIndents(0,0,144)", kBreak, "OutIndents(0,0,0)"})},
      {"a command", Bytes("*NEW PAGE*"),
       Calls({"OutMark(4,0)", Command("*NEW PAGE*"), "OutChar(32)", z})},
      {"a '*' that opens no command", Bytes("*x"), Calls({Text("*x "), z})},
  };
  for (const Case& c : cases) {
    // The 0x10 line leaves the paragraph open and the 0x50 0x01 line closes it, so each case shows
    // the join as well as the indents that result.
    EXPECT_EQ(Body(Convert(Gen3(Cat({Raw({0x10}), c.line, Raw({13, 0x50, 0x01, 'z', 13, kEnd})})))),
              Calls({c.expected, "OutBreak(2,0)"}))
        << c.name;
  }
}

TEST(ReadLayout6Gen3, LeadingSpacesBecomeIndents) {
  struct Case {
    const char* name;
    ByteVec body;
    std::vector<std::string> expected;
  };
  // Indents go out just before the break, when the last line is known: its leading spaces give the
  // first argument, those of the first line the third. "    B" as second line gives 4 * 144 = 576
  // on the left and 0 for the first line. The reset after the break is sent only if there were
  // indents.
  const Case cases[] = {
      {"one line with three leading spaces", Cat({Raw({0x50, 0x01}), Bytes("   A"), Raw({13})}),
       Calls({Text("A"), "OutIndents(432,0,432)", kBreak, "OutIndents(0,0,0)"})},
      {"two leading spaces on the first of two lines",
       Cat({Raw({0x10}), Bytes("  A"), Raw({13, 0x50, 0x01}), Bytes("B"), Raw({13})}),
       Calls({Text("A B"), "OutIndents(0,0,288)", kBreak, "OutIndents(0,0,0)"})},
      {"leading spaces of the last line are the left indent",
       Cat({Raw({0x10}), Bytes("A"), Raw({13, 0x50, 0x01}), Bytes("    B"), Raw({13})}),
       Calls({Text("A B"), "OutIndents(576,0,0)", kBreak, "OutIndents(0,0,0)"})},
      {"the next paragraph starts without the indents",
       Cat({Raw({0x50, 0x01}), Bytes(" A"), Raw({13, 0x50, 0x01}), Bytes("B"), Raw({13})}),
       Calls({Text("A"), "OutIndents(144,0,144)", kBreak, "OutIndents(0,0,0)", Text("B"), kBreak})},
      {"an empty paragraph-end line", Raw({0x50, 0x01, 13}), {kBreak}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Body(Convert(Gen3(Cat({c.body, Raw({kEnd})})))), Calls({c.expected, "OutBreak(2,0)"}))
        << c.name;
  }
}

TEST(ReadLayout6Gen3, PageBreakAndRulerLinesLeaveTheParagraphAlone) {
  // The paragraph is open when the page-break and ruler lines arrive. "*N*" stands in the skipped
  // part of the page-break line and must not be taken for a command.
  const ByteVec body = Cat({Raw({0x10}), Bytes("  A"), Raw({13, 0x08}), Bytes("xy*N*"), Raw({13}),
                            Ruler("T"), Raw({0x50, 0x01}), Bytes("B"), Raw({13, kEnd})});
  // The two leading spaces of "  A" must still be remembered at the break after "B", hence 288.
  // The ruler's stop at position 0 is a valid one and is sent.
  EXPECT_EQ(Body(Convert(Gen3(body))),
            Calls({Text("A "), "OutMark(4,0)", "OutTabsBegin()", "OutTab(1,0,0,0)", "OutTabsEnd()",
                   "OutMargins(0,10080)", Text("B"), "OutIndents(0,0,288)", kBreak,
                   "OutIndents(0,0,0)", "OutBreak(2,0)"}));
}

TEST(ReadLayout6Gen3, RulerLineRewritesTabsAndMargins) {
  struct Case {
    const char* name;
    std::string marks;
    // Margins here are those of the record, one lower than stored: a document with 10 and 70
    // starts at 9 and 69.
    std::int16_t left, right, tabCount;  // the record afterwards
    std::vector<std::string> expected;
  };
  const std::string begin = "OutTabsBegin()";
  const std::string end = "OutTabsEnd()";
  // Positions count from 0, and '[', ']' and 'T' take one each: in the first case they fall on 0,
  // 5, 10 and 15, so the stops are 720 and 1440 and the right margin 2160. A byte of 194 or 197
  // and its follower share one position, and a mark taken along has no effect. After 256 dots the
  // position is 0 again, so '[' sets margin 0 and 'T' stop 1.
  const Case cases[] = {
      {"margins and two stops",
       "[....T....T....]",
       0,
       15,
       2,
       {begin, "OutTab(1,0,0,720)", "OutTab(1,0,0,1440)", end, "OutMargins(0,2160)"}},
      {"no margin marks keep the margins",
       "..T",
       9,
       69,
       1,
       {begin, "OutTab(1,0,0,288)", end, "OutMargins(1296,9936)"}},
      {"no stop clears the stops", ".[.]", 1, 3, 0, {begin, end, "OutMargins(144,432)"}},
      {"194 takes the next byte with it, in one position",
       "\xC2T.T",
       9,
       69,
       1,
       {begin, "OutTab(1,0,0,288)", end, "OutMargins(1296,9936)"}},
      {"197 likewise, taking a '[' along",
       "\xC5[T",
       9,
       69,
       1,
       {begin, "OutTab(1,0,0,144)", end, "OutMargins(1296,9936)"}},
      {"positions count in eight bits",
       std::string(256, '.') + "[T",
       0,
       69,
       1,
       {begin, "OutTab(1,0,0,144)", end, "OutMargins(0,9936)"}},
  };
  for (const Case& c : cases) {
    const DocumentSpec d = Gen3(Cat({Ruler(c.marks), Raw({kEnd})}), 10, 70);
    OpenedDocument doc(d);
    ASSERT_EQ(doc.result, 0);
    // Puts an old stop into the record, so that a ruler that merely added to the table, or left
    // old entries behind, would be noticed.
    doc.proc()->tabCount = 1;
    doc.proc()->tabColumns[0] = 44;
    doc.proc()->tabColumns[1] = -1;
    ASSERT_EQ(ReadAll(doc.host, 1), 1);
    EXPECT_EQ(Body(doc.host.calls), Calls({c.expected, "OutBreak(2,0)"})) << c.name;
    const ProcRecord* p = doc.proc();
    EXPECT_EQ(p->leftMargin, c.left) << c.name;
    EXPECT_EQ(p->rightMargin, c.right) << c.name;
    EXPECT_EQ(p->tabCount, c.tabCount) << c.name;
    // Beyond the stops in use the whole table must hold -1, including the entry that held 44.
    for (int i = c.tabCount; i < 100; ++i) {
      EXPECT_EQ(p->tabColumns[i], -1) << c.name << " entry " << i;
    }
  }
}

TEST(ReadLayout6Gen3, RulerLineKeepsAHundredStopsAndReadsOnAsANewLine) {
  // The byte after the hundredth stop is dropped; the rest is the next line.
  const ByteVec body = Cat({Raw({0x0C, 0, 0, 0}), Bytes(std::string(100, 'T')), Bytes("X"),
                            Raw({0x50, 0x01}), Bytes("A"), Raw({13, kEnd})});
  // The ruler has no 13 of its own: after the hundredth 'T' the reader drops "X" and takes 0x50 as
  // the first flag byte of a new line.
  const DocumentSpec d = Gen3(body);
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  ASSERT_EQ(ReadAll(doc.host, 1), 1);
  const ProcRecord* p = doc.proc();
  ASSERT_EQ(p->tabCount, 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p->tabColumns[i], i);
  std::vector<std::string> tabs;
  // The record keeps all hundred stops, but the host is sent just the first 30, up to 29 * 144 =
  // 4176.
  for (int i = 0; i < 30; ++i) tabs.push_back("OutTab(1,0,0," + std::to_string(i * 144) + ")");
  EXPECT_EQ(Body(doc.host.calls),
            Calls({"OutTabsBegin()", tabs, "OutTabsEnd()", "OutMargins(0,10080)", Text("A"), kBreak,
                   "OutBreak(2,0)"}));
}

TEST(ReadLayout6Gen3, RulerLineStaysInTheTableWhateverTabCountWasRestored) {
  // The values lie below zero, at the edge of the table of 100 entries, far beyond it and at the
  // lowest 16-bit number.
  for (std::int16_t restored : {std::int16_t{-1}, std::int16_t{99}, std::int16_t{100},
                                std::int16_t{30000}, std::int16_t{-32768}}) {
    const DocumentSpec d = Gen3(Cat({Ruler("TT"), Raw({kEnd})}));
    OpenedDocument doc(d);
    ASSERT_EQ(doc.result, 0);
    std::uint8_t block[VW_SAVE_BLOCK_SIZE];
    VwGetData(block, doc.proc());
    // The saved block starts with the record's own layout, so the member's offset finds the count
    // in it. The copy is made bytewise because the block is a plain byte array.
    std::memcpy(block + offsetof(ProcRecord, tabCount), &restored, sizeof restored);
    VwSetData(block, doc.proc());
    ASSERT_EQ(ReadAll(doc.host, 1), 1);
    // Two marks give a count of 2 whatever was there before, so a ruler line counts from zero
    // rather than from the restored value.
    EXPECT_EQ(doc.proc()->tabCount, 2) << restored;
    EXPECT_EQ(Body(doc.host.calls), Calls({"OutTabsBegin()", "OutTab(1,0,0,0)", "OutTab(1,0,0,144)",
                                           "OutTabsEnd()", "OutMargins(0,10080)", "OutBreak(2,0)"}))
        << restored;
  }
}

// A document whose ruler line changes tabs and margins, in three paragraphs.
DocumentSpec RulerDocument() {
  // The ruler sets margin 2, stop 5 and margin 10, sent as 288, 720 and 1440. All differ from the
  // file's own 9, 20 and 69, so the calls show which values are in force. The second paragraph
  // ends with attribute 2 on.
  DocumentSpec d = Gen3(Cat({Raw({0x50, 0x01}), Bytes("one"), Raw({13}), Ruler("..[..T....]"),
                             Raw({0x50, 0x01}), Bytes(" two"), Raw({0xC2, 0x02}), Raw({13}),
                             Raw({0x50, 0x01}), Bytes("three"), Raw({13, kEnd})}),
                        10, 70);
  d.tabs = {LeftTab(20)};
  return d;
}

TEST(ReadLayout6Gen3, NextReadAfterAStopSendsTheRulersTabsAndMargins) {
  const DocumentSpec d = RulerDocument();
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  // Each read now ends at a paragraph break: the first after "one", the second after the ruler and
  // " two".
  doc.host.breakAnswer = [](int) { return 1; };
  VwStreamRead(doc.host.buffer(), doc.proc());
  VwStreamRead(doc.host.buffer(), doc.proc());
  doc.host.Clear();
  VwStreamRead(doc.host.buffer(), doc.proc());
  // The third set-up takes tabs, margins and attribute 2 from the record. The plain "t" of "three"
  // then switches the attribute off, and the list ends with the break because the host stops
  // again.
  EXPECT_EQ(doc.host.calls,
            Calls({"OutTabsBegin()", "OutTab(1,0,0,720)", "OutTabsEnd()", "OutAttr(2,1)",
                   "OutAttr(4,0)", "OutAttr(3,0)", "OutAttr(11,0)", "OutAttr(10,0)",
                   "OutMargins(288,1440)", "OutIndents(0,0,0)", "OutAlign(1)", "OutHeight(24)",
                   kSpacing, "OutAttr(2,0)", Text("three"), kBreak}));
}

TEST(ReadLayout6Gen3, SavedStateResumesWithTheSameCallsInAFreshlyOpenedDocument) {
  const DocumentSpec d = RulerDocument();
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  // Stops at the second break, so the ruler line has been read and the state to save differs from
  // that of a fresh open.
  doc.host.breakAnswer = [](int n) { return n == 2 ? 1 : 0; };
  VwStreamRead(doc.host.buffer(), doc.proc());
  // Stores the buffer position in the record, so it must run before the block is taken.
  VwStreamTell(doc.host.buffer(), doc.proc());
  std::uint8_t saved[VW_SAVE_BLOCK_SIZE];
  VwGetData(saved, doc.proc());
  doc.host.Clear();
  ASSERT_EQ(ReadAll(doc.host, 1), 1);

  // This record knows only what the file's header says; the ruler's changes can reach it through
  // the saved block alone.
  OpenedDocument later(d);
  ASSERT_EQ(later.result, 0);
  VwSetData(saved, later.proc());
  ASSERT_EQ(VwStreamSeek(later.host.buffer(), later.proc()), 0);
  ASSERT_EQ(ReadAll(later.host, 1), 1);
  EXPECT_EQ(later.host.calls, doc.host.calls);
  // The ruler's stop and margins and the bold attribute, not the fresh open's.
  const std::vector<std::string> restored =
      Calls({"OutTabsBegin()", "OutTab(1,0,0,720)", "OutTabsEnd()", "OutAttr(2,1)", "OutAttr(4,0)",
             "OutAttr(3,0)", "OutAttr(11,0)", "OutAttr(10,0)", "OutMargins(288,1440)"});
  // Guards the comparison below, which would otherwise read past the end of a shorter list.
  ASSERT_GE(later.host.calls.size(), restored.size());
  EXPECT_TRUE(std::equal(restored.begin(), restored.end(), later.host.calls.begin()));
}

TEST(ReadLayout6Gen3, EndOfTheDataEndsTheDocumentAsItsEndCode) {
  struct Case {
    const char* name;
    ByteVec body;
    std::vector<std::string> expected;
  };
  // What is left of a cut ruler line still counts: '.' is position 0 and 'T' position 1, giving a
  // stop at 144. No margin was marked, so 0 and 10080 stay.
  const std::vector<std::string> rulerSent = {"OutTabsBegin()", "OutTab(1,0,0,144)", "OutTabsEnd()",
                                              "OutMargins(0,10080)"};
  // A text line cut short gets neither joining space nor break, and a character without its
  // attribute bytes is dropped. A ruler cut short is sent with the marks read so far; a 194
  // without its second byte adds nothing.
  const Case cases[] = {
      {"as the first flag byte", {}, {}},
      {"after a whole line", Cat({Raw({0x50, 0x01}), Bytes("A"), Raw({13})}),
       Calls({Text("A"), kBreak})},
      {"while further flag bytes are read", Raw({0x50}), {}},
      {"in the character loop", Cat({Raw({0x10}), Bytes("AB")}), Text("AB")},
      {"first attribute byte missing", Raw({0x10, 'A', 0xC2}), Text("A")},
      {"second attribute byte missing", Raw({0x10, 'A', 0xC2, 0x43}), Text("A")},
      {"in the skip of a page-break line", Raw({0x08, 'x', 'y'}), {"OutMark(4,0)"}},
      {"in a ruler line, which is sent as read", Raw({0x0C, 0, 0, 0, '.', 'T'}), rulerSent},
      {"in the second byte of a ruler pair", Raw({0x0C, 0, 0, 0, '.', 'T', 0xC2}), rulerSent},
      {"in the bytes a ruler line passes over",
       Raw({0x0C, 0}),
       {"OutTabsBegin()", "OutTabsEnd()", "OutMargins(0,10080)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Body(Convert(Gen3(c.body))), Calls({c.expected, "OutBreak(2,0)"})) << c.name;
  }
}

}  // namespace
