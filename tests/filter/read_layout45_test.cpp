#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/reader_checks.h"
#include "interface/proc_record.h"
#include "kit/call_table.h"
#include "kit/document_builder.h"

namespace {

using reader_checks::Body;
using reader_checks::Convert;
using reader_checks::Prologue;
using reader_checks::ReadEach;

// Line codes.
const ByteVec kWrapped = Raw({0});
// Gives its line single spacing and makes the end of that line a paragraph end.
const ByteVec kSingle = Raw({1});
// Joins its line to the next as kWrapped does, but a 2 or 3 met inside such a line makes the
// reader drop the text up to the next line code.
const ByteVec kHold = Raw({2});
const ByteVec kDouble = Raw({3});
// Closes the document at a line start or inside a line. An unfinished line then gets neither a
// joining space nor a paragraph break.
const ByteVec kEnd = Raw({14});

// The prologue already sends this once, so a first line opened by code 0 or 2 shows no spacing
// call of its own.
const char* const kSingleSpacing = "OutSpacing(1,240,0,0)";
const char* const kDoubleSpacing = "OutSpacing(1,480,0,0)";

// The margins stay as Layout sets them. The prologue reports them as 1296 and 9936, which is
// columns 9 and 69 at 144 units a column.
DocumentSpec Doc(int layout, ByteVec body) {
  DocumentSpec d = Layout(layout);
  d.body = std::move(body);
  return d;
}

// A case names no layout because its calls must be the same in 4 and 5. Behaviour that differs
// between the two cannot be tested through this table.
struct TextCase {
  const char* name;
  ByteVec body;
  std::vector<std::string> expected;  // the calls after the read prologue
};

// The body is copied into each document, since the same case is read again for the other layout. A
// mismatch does not stop the remaining cases; the trace tells which case and layout failed.
void ExpectBodies(const std::vector<TextCase>& cases) {
  for (int layout : {4, 5}) {
    for (const TextCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", layout " + std::to_string(layout));
      EXPECT_EQ(Body(Convert(Doc(layout, c.body))), c.expected);
    }
  }
}

TEST(ReadLayout45, WholeDocumentSendsPrologueThenText) {
  DocumentSpec d = Layout(4);
  // The file counts margins from 1, the calls from 0 in units of 144: 5 becomes 4 * 144 = 576 and
  // 41 becomes 40 * 144 = 5760. The tab at 8 is not lowered and gives 8 * 144 = 1152.
  d.leftMargin = 5;
  d.rightMargin = 41;
  d.tabs = {LeftTab(8)};
  d.body = Cat({kSingle, Bytes("abc"), kWrapped, kEnd});
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  EXPECT_EQ(ReadAll(doc.host, 1), 1);
  // The first single spacing belongs to the prologue, the second to the code 1 before abc. The 0
  // then ends that line, and the paragraph closes because a 1 opened it. The line opened by the 0
  // is still empty when 14 comes and adds nothing.
  EXPECT_EQ(doc.host.calls,
            Calls({"OutTabsBegin()", "OutTab(1,0,0,1152)", "OutTabsEnd()", "OutMargins(576,5760)",
                   AllAttributesOff(), "OutIndents(0,0,0)", "OutAlign(1)", "OutHeight(24)",
                   kSingleSpacing, kSingleSpacing, Text("abc"), "OutBreak(1,0)", "OutBreak(2,0)"}));
}

// The code that opened a line, not the one met at its end, decides between joining and ending the
// paragraph. In 0 ab 1 cd 0 14, ab gets OutChar(32) because 0 opened it, although 1 follows; cd
// gets OutBreak(1,0) because 1 opened it, although 0 follows. The joining space is sent even after
// "ab ", so two spaces stand there. The four leading spaces before the inner 14 give no
// OutIndents, because indents go out with the paragraph break and none comes.
TEST(ReadLayout45, LineCodesGiveSpacingAndParagraphEnds) {
  ExpectBodies({
      // The next line's code is met inside the line first, so its spacing
      // goes out there and again when it opens the next line.
      {"code 0 joins its line to the next with one space",
       Cat({kWrapped, Bytes("ab"), kSingle, Bytes("cd"), kWrapped, kEnd}),
       Calls({Text("ab"), kSingleSpacing, "OutChar(32)", kSingleSpacing, Text("cd"),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"also when the line ends with a space",
       Cat({kWrapped, Bytes("ab "), kSingle, Bytes("cd"), kWrapped, kEnd}),
       Calls({Text("ab "), kSingleSpacing, "OutChar(32)", kSingleSpacing, Text("cd"),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"code 3 is double spacing and ends the paragraph",
       Cat({kDouble, Bytes("ab"), kWrapped, kEnd}),
       Calls({kDoubleSpacing, Text("ab"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a first line without a code sends no spacing and ends no paragraph",
       Cat({Bytes("ab"), kSingle, Bytes("cd"), kWrapped, kEnd}),
       Calls({Text("ab"), kSingleSpacing, "OutChar(32)", kSingleSpacing, Text("cd"),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a byte 3 inside a line not opened by 2 ends it likewise",
       Cat({kWrapped, Bytes("ab"), kDouble, Bytes("cd"), kWrapped, kEnd}),
       Calls({Text("ab"), kDoubleSpacing, "OutChar(32)", kDoubleSpacing, Text("cd"),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a 14 inside a line ends the document with nothing for the line",
       Cat({kWrapped, Bytes("    ab"), kEnd}), Calls({Text("ab"), "OutBreak(2,0)"})},
      {"13 is a character", Cat({kSingle, Bytes("a\rb"), kWrapped, kEnd}),
       Calls({kSingleSpacing, Text("a\rb"), "OutBreak(1,0)", "OutBreak(2,0)"})},
  });
}

// Dropping holds back characters but not attribute changes: for 0xC2 0x02, a bold B, OutAttr(2,1)
// goes out and the letter does not, and OutAttr(2,0) follows only when C needs it. The 2 that
// starts a drop sends nothing, and the joining space waits for the code that ends the line. An
// inner 3 sends its spacing once, not twice, because it starts a drop instead of opening a line.
// If nothing was sent before the drop, the line closes with OutBreak(1,0) in place of the space.
TEST(ReadLayout45, InnerCodeAfterLineCode2DropsTheRestOfTheLine) {
  ExpectBodies({
      {"A kept, B dropped with its attribute change, C kept after the next code 2",
       Cat({kHold, Bytes("A"), kHold, Raw({0xC2, 0x02}), kHold, Bytes("C"), kWrapped, kEnd}),
       Calls({Text("A"), "OutAttr(2,1)", "OutChar(32)", "OutAttr(2,0)", Text("C"), "OutChar(32)",
              "OutBreak(2,0)"})},
      {"code 0 ends the drop",
       Cat({kHold, Bytes("A"), kHold, Bytes("B"), kWrapped, Bytes("C"), kWrapped, kEnd}),
       Calls({Text("A"), "OutChar(32)", Text("C"), "OutChar(32)", "OutBreak(2,0)"})},
      {"code 1 ends the drop",
       Cat({kHold, Bytes("A"), kHold, Bytes("B"), kSingle, Bytes("C"), kWrapped, kEnd}),
       Calls({Text("A"), kSingleSpacing, "OutChar(32)", kSingleSpacing, Text("C"), "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"code 3 ends the drop",
       Cat({kHold, Bytes("A"), kHold, Bytes("B"), kDouble, Bytes("C"), kWrapped, kEnd}),
       Calls({Text("A"), kDoubleSpacing, "OutChar(32)", kDoubleSpacing, Text("C"), "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"nothing sent before the drop: the line ends its paragraph",
       Cat({kHold, kHold, Bytes("xyz"), kHold, kEnd}), Calls({"OutBreak(1,0)", "OutBreak(2,0)"})},
      {"an inner 3 sends double spacing and starts the drop",
       Cat({kHold, Bytes("ab"), kDouble, Bytes("cd"), kWrapped, kEnd}),
       Calls({Text("ab"), kDoubleSpacing, "OutChar(32)", "OutBreak(2,0)"})},
      {"an inner 1 is no drop: it ends the line",
       Cat({kHold, Bytes("ab"), kSingle, Bytes("cd"), kWrapped, kEnd}),
       Calls({Text("ab"), kSingleSpacing, "OutChar(32)", kSingleSpacing, Text("cd"),
              "OutBreak(1,0)", "OutBreak(2,0)"})},
  });
}

// Leading spaces are counted instead of sent. Just before the paragraph break they become
// OutIndents(last line, 0, first line) at 144 units a space, and only if something changed. With
// 4, 0 and 0 spaces before A, B and C, the calls are 576, then 0, then none. Three spaces on the
// first line and none on the last give (0,0,432); ef after that sends nothing, although 432 was
// sent before it.
TEST(ReadLayout45, LeadingSpacesBecomeIndentsWhenTheyChange) {
  // A line of spaces alone gives no indent. Its spaces are held to the end of the line, go out as
  // OutCharKind(32,7), and the line ends its paragraph even if code 0 opened it. A record stops
  // the count of leading spaces, so the spaces after it are ordinary text.
  ExpectBodies({
      {"a line of three spaces: command spaces and a bare break",
       Cat({kWrapped, Bytes("   "), kSingle, Bytes("x"), kWrapped, kEnd}),
       Calls({kSingleSpacing, Repeat("OutCharKind(32,7)", 3), "OutBreak(1,0)", kSingleSpacing,
              Text("x"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"after an indent, a line of spaces takes it back first",
       Cat({kSingle, Bytes("    ab"), kWrapped, Bytes("   "), kSingle, Bytes("x"), kWrapped, kEnd}),
       Calls({kSingleSpacing, Text("ab"), "OutIndents(576,0,576)", "OutBreak(1,0)", kSingleSpacing,
              Repeat("OutCharKind(32,7)", 3), "OutIndents(0,0,0)", "OutBreak(1,0)", kSingleSpacing,
              Text("x"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"indents 4, then 0 once, then nothing",
       Cat({kSingle, Bytes("    A"), kSingle, Bytes("B"), kSingle, Bytes("C"), kWrapped, kEnd}),
       Calls({kSingleSpacing, Text("A"), kSingleSpacing, "OutIndents(576,0,576)", "OutBreak(1,0)",
              kSingleSpacing, Text("B"), kSingleSpacing, "OutIndents(0,0,0)", "OutBreak(1,0)",
              kSingleSpacing, Text("C"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"first line three spaces, last line none; the next paragraph sends nothing",
       Cat({kWrapped, Bytes("   ab"), kSingle, Bytes("cd"), kSingle, Bytes("ef"), kWrapped, kEnd}),
       Calls({Text("ab"), kSingleSpacing, "OutChar(32)", kSingleSpacing, Text("cd"), kSingleSpacing,
              "OutIndents(0,0,432)", "OutBreak(1,0)", kSingleSpacing, Text("ef"), "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"last line two spaces, first line none: only the left indent",
       Cat({kWrapped, Bytes("ab"), kSingle, Bytes("  cd"), kWrapped, kEnd}),
       Calls({Text("ab"), kSingleSpacing, "OutChar(32)", kSingleSpacing, Text("cd"),
              "OutIndents(288,0,0)", "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a record before the first character: the spaces after it are sent",
       Cat({kSingle, Raw({7, 3, 2}), Bytes("  ab"), kWrapped, kEnd}),
       Calls({kSingleSpacing, Text("  ab"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a record after leading spaces: those still count",
       Cat({kSingle, Bytes("  "), Raw({7, 3, 2}), Bytes(" ab"), kWrapped, kEnd}),
       Calls({kSingleSpacing, Text(" ab"), "OutIndents(288,0,288)", "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"a line holding only a record ends its paragraph",
       Cat({kWrapped, Bytes("ab"), kWrapped, Raw({7, 3, 2}), kWrapped, kEnd}),
       Calls({Text("ab"), "OutChar(32)", "OutBreak(1,0)", "OutBreak(2,0)"})},
  });
}

// A byte with bit 7 set is followed by an attribute byte, whose bit 6 is no attribute but keeps
// the character's top bit: 0xC1 is 65 with 0x00 and 193 with 0x40. 0x19 has bits 0, 3 and 4 and
// turns on 4, 10 and 11; the 0x41 after it keeps only bit 0, so 10 and 11 go off before 193. A
// plain byte switches off whatever is left.
TEST(ReadLayout45, Characters) {
  // The hard space goes out as 32 but counts as text: the two spaces before it make 2 * 144 = 288,
  // and the one after it is sent as it stands. A command has to be complete within its line, so
  // both halves of the broken *NEW PAGE* go out as characters.
  ExpectBodies({
      {"0xFF with bit 6 is a hard space and ends the leading spaces",
       Cat({kSingle, Bytes("  "), Raw({0xFF, 0x40}), Bytes(" a"), kWrapped, kEnd}),
       Calls({kSingleSpacing, Text("  a"), "OutIndents(288,0,288)", "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"bit 6 of the attribute byte decides the top bit",
       Cat({kSingle, Raw({0xC1, 0x00, 0xC1, 0x40}), kWrapped, kEnd}),
       Calls({kSingleSpacing, "OutChar(65)", "OutChar(193)", "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a byte with bit 7 alone carries an attribute byte as well",
       Cat({kSingle, Raw({0x8D, 0x00, 0xA0, 0x40}), kWrapped, kEnd}),
       Calls({kSingleSpacing, "OutChar(13)", "OutChar(160)", "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"the whole attribute byte gives the attributes",
       Cat({kSingle, Raw({0xC1, 0x19, 0xC1, 0x41}), Bytes("A"), kWrapped, kEnd}),
       Calls({kSingleSpacing, "OutAttr(4,1)", "OutAttr(10,1)", "OutAttr(11,1)", "OutChar(65)",
              "OutAttr(10,0)", "OutAttr(11,0)", "OutChar(193)", "OutAttr(4,0)", "OutChar(65)",
              "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"12 is passed over", Cat({kSingle, Bytes("a"), Raw({12}), Bytes("b"), kWrapped, kEnd}),
       Calls({kSingleSpacing, Text("ab"), "OutBreak(1,0)", "OutBreak(2,0)"})},
      {"a command, and a '*' that opens none", Cat({kSingle, Bytes("*N* *x"), kWrapped, kEnd}),
       Calls({kSingleSpacing, "OutMark(4,0)", Command("*N*"), Text(" *x"), "OutBreak(1,0)",
              "OutBreak(2,0)"})},
      {"a command word broken by a line code is no command",
       Cat({kSingle, Bytes("*NE"), kWrapped, Bytes("W PAGE*"), kWrapped, kEnd}),
       Calls({kSingleSpacing, Text("*NE"), "OutBreak(1,0)", Text("W PAGE*"), "OutChar(32)",
              "OutBreak(2,0)"})},
  });
}

// An item cut off by the end is discarded: 0xC1 without its attribute byte gives no character, and
// the record 7 9 2 announces nine bytes but has three. The open line is never closed, so no
// paragraph break or joining space comes before OutBreak(2,0).
TEST(ReadLayout45, EndOfDataEndsTheDocumentAsCode14Does) {
  ExpectBodies({
      {"at a line start: no text at all", {}, Calls({"OutBreak(2,0)"})},
      {"right after a line code", kDouble, Calls({kDoubleSpacing, "OutBreak(2,0)"})},
      {"inside a line", Cat({kSingle, Bytes("ab")}),
       Calls({kSingleSpacing, Text("ab"), "OutBreak(2,0)"})},
      {"where an attribute byte is due", Cat({kSingle, Bytes("a"), Raw({0xC1})}),
       Calls({kSingleSpacing, Text("a"), "OutBreak(2,0)"})},
      {"inside a record", Cat({kSingle, Bytes("a"), Raw({7, 9, 2})}),
       Calls({kSingleSpacing, Text("a"), "OutBreak(2,0)"})},
      {"inside dropped text", Cat({kHold, Bytes("a"), kHold, Bytes("b")}),
       Calls({Text("a"), "OutBreak(2,0)"})},
  });
}

TEST(ReadLayout45, RecordInTheTextChangesTheMarginsOfTheNextRead) {
  // The record is six bytes long, counting its 7 and the length byte. Its 5 and 41 are margins
  // counted from 1, so they are kept as 4 and 40.
  DocumentSpec d = Doc(4, Cat({kSingle, Bytes("ab"), Raw({7, 6, 1, 5, 41, 0}), Bytes("cd"), kSingle,
                               Bytes("ef"), kWrapped, kEnd}));
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  doc.host.breakAnswer = reader_checks::AlwaysStop;
  const auto reads = ReadEach(doc.host);
  // Two paragraphs give two stops, and the third read finds only the end.
  ASSERT_EQ(reads.size(), 3u);
  // The record sends nothing where it stands and does not split the text. Its margins appear first
  // in the next prologue, as 4 * 144 = 576 and 40 * 144 = 5760.
  EXPECT_EQ(reads[0], Calls({Prologue("OutMargins(1296,9936)", true), kSingleSpacing, Text("abcd"),
                             kSingleSpacing, "OutBreak(1,0)"}));
  EXPECT_EQ(reads[1], Calls({Prologue("OutMargins(576,5760)", true), kSingleSpacing, Text("ef"),
                             "OutBreak(1,0)"}));
  EXPECT_EQ(doc.proc()->leftMargin, 4);
  EXPECT_EQ(doc.proc()->rightMargin, 40);
}

// An indented paragraph; one of two lines, partly bold, closed by a
// double-spaced line; a plain one.
DocumentSpec ThreeParagraphs(int layout) {
  // 0xD4 and 0xF7 are T and w with bit 7 set, made bold by the 0x02 after each. The line code
  // falls inside the word, so the calls give Tw, a joining space, and an o that is no longer bold.
  return Doc(layout, Cat({kSingle, Bytes("  One"), kWrapped, Raw({0xD4, 0x02, 0xF7, 0x02}), kDouble,
                          Bytes("o"), kSingle, Bytes("Three"), kWrapped, kEnd}));
}

TEST(ReadLayout45, HostStopsAtEachParagraphAndTheNextReadBeginsAtTheNextCode) {
  OpenedDocument doc(ThreeParagraphs(5));
  ASSERT_EQ(doc.result, 0);
  doc.host.breakAnswer = reader_checks::AlwaysStop;
  const auto reads = ReadEach(doc.host);
  const std::vector<std::string> prologue = Prologue("OutMargins(1296,9936)", true);
  ASSERT_EQ(reads.size(), 4u);
  // No spacing stands before the indents because this line is ended by a 0. The next read begins
  // at that same 0.
  EXPECT_EQ(reads[0], Calls({prologue, kSingleSpacing, Text("One"), "OutIndents(288,0,288)",
                             "OutBreak(1,0)"}));
  // lastIndent still holds the 2 of the first read, so the 0 goes out at the break.
  EXPECT_EQ(reads[1], Calls({prologue, "OutAttr(2,1)", Text("Tw"), kDoubleSpacing, "OutChar(32)",
                             kDoubleSpacing, "OutAttr(2,0)", Text("o"), kSingleSpacing,
                             "OutIndents(0,0,0)", "OutBreak(1,0)"}));
  // The second read has brought lastIndent back to 0, so no OutIndents is due here.
  EXPECT_EQ(reads[2], Calls({prologue, kSingleSpacing, Text("Three"), "OutBreak(1,0)"}));
  EXPECT_EQ(reads[3], Calls({prologue, "OutBreak(2,0)"}));
}

// A region lies between OutBreak(6,0) and OutBreak(7,0), and its style is switched off just before
// the closing call. Each line is a paragraph of its own, after which indents and alignment are
// reset, so H2 needs OutAlign(3) again. Bold is sent again too, although nothing switched it off.
// Height and first spacing wait until the regions are done, which splits the prologue around them.
TEST(ReadLayout45, HeaderAndFooterLinesWithStylesComeFirst) {
  DocumentSpec d = Layout(4);
  d.header1 = "H1";
  d.header2 = "H2";
  d.footer1 = "F1";
  d.headerAlign = Align::Centre;
  d.footerAlign = Align::Centre;
  d.headerStyle = kStyleBold;
  d.footerStyle = kStyleUnderline;
  d.body = Cat({kSingle, Bytes("Text"), kWrapped, kEnd});
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  EXPECT_EQ(ReadAll(doc.host, 1), 1);
  EXPECT_EQ(doc.host.calls,
            Calls({"OutTabsBegin()",    "OutTabsEnd()",      "OutMargins(1296,9936)",
                   AllAttributesOff(),  "OutIndents(0,0,0)", "OutAlign(1)",
                   "OutBreak(6,0)",     "OutRegion(1,3)",    "OutAttr(2,1)",
                   "OutAlign(3)",       Text("H1"),          "OutBreak(1,0)",  //
                   "OutIndents(0,0,0)", "OutAlign(1)",       "OutAttr(2,1)",
                   "OutAlign(3)",       Text("H2"),          "OutBreak(1,0)",
                   "OutAttr(2,0)",      "OutBreak(7,0)",  //
                   "OutIndents(0,0,0)", "OutAlign(1)",       "OutBreak(6,0)",
                   "OutRegion(2,3)",    "OutAttr(4,1)",      "OutAlign(3)",
                   Text("F1"),          "OutBreak(1,0)",     "OutAttr(4,0)",
                   "OutBreak(7,0)",  //
                   "OutIndents(0,0,0)", "OutAlign(1)",       "OutHeight(24)",
                   kSingleSpacing,      kSingleSpacing,      Text("Text"),
                   "OutBreak(1,0)",     "OutBreak(2,0)"}));
}

TEST(ReadLayout45, StopAtALoneSecondFooterLineClosesItInTheNextRead) {
  DocumentSpec d = Layout(5);
  d.footer2 = "F2";
  d.footerStyle = kStyleBold | kStyleItalic;
  d.body = Cat({kSingle, Bytes("Text"), kWrapped, kEnd});
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);
  doc.host.breakAnswer = reader_checks::AlwaysStop;
  const auto reads = ReadEach(doc.host);
  ASSERT_EQ(reads.size(), 3u);
  // The stop after F2 is obeyed with the region still open: bold and italic are on, and
  // OutBreak(7,0) has not gone out.
  EXPECT_EQ(reads[0],
            Calls({"OutTabsBegin()", "OutTabsEnd()", "OutMargins(1296,9936)", AllAttributesOff(),
                   "OutIndents(0,0,0)", "OutAlign(1)", "OutBreak(6,0)", "OutRegion(2,3)",
                   "OutAttr(2,1)", "OutAttr(3,1)", Text("F2"), "OutBreak(1,0)"}));
  // The start of the prologue comes first, then what the stopped read left undone: both styles
  // off, although AllAttributesOff has just been sent, and the close of the region. The body
  // follows in the same read.
  EXPECT_EQ(reads[1],
            Calls({"OutTabsBegin()", "OutTabsEnd()", "OutMargins(1296,9936)", AllAttributesOff(),
                   "OutIndents(0,0,0)", "OutAlign(1)", "OutAttr(2,0)", "OutAttr(3,0)",
                   "OutBreak(7,0)", "OutIndents(0,0,0)", "OutAlign(1)", "OutHeight(24)",
                   kSingleSpacing, kSingleSpacing, Text("Text"), "OutBreak(1,0)"}));
  EXPECT_EQ(Body(reads[2]), Calls({"OutBreak(2,0)"}));
}

}  // namespace
