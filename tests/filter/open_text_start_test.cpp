// Where the open leaves the reader: after the 12 and the records of byte 7
// for layouts 1 to 5, at 512 for layout 6.
#include <gtest/gtest.h>

#include <string>

#include "input/file_buffer.h"
#include "interface/proc_record.h"
#include "kit/document_builder.h"

namespace {

struct StartCase {
  const char* name;
  ByteVec beforeMark;
  ByteVec body;
  std::int16_t left;  // margins after the open, 0-based
  std::int16_t right;
  std::uint16_t firstByte;  // what the paragraph reader fetches first
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const StartCase kStartCases[] = {
    {"text_right_after_the_mark", {}, Bytes("Dear"), 9, 69, 'D'},
    {"bytes_before_the_mark_are_passed_over", Bytes("\x01junk\x0B"), Bytes("A"), 9, 69, 'A'},
    {"margin_record", {}, Cat({Raw({7, 6, 1, 11, 71, 0}), Bytes("A")}), 10, 70, 'A'},
    {"record_shorter_than_its_three_bytes", {}, Cat({Raw({7, 2, 5}), Bytes("A")}), 9, 69, 'A'},
    {"record_of_length_zero", {}, Cat({Raw({7, 0, 5}), Bytes("A")}), 9, 69, 'A'},
    {"sub_kind_2_length_3", {}, Cat({Raw({7, 3, 2}), Bytes("A")}), 9, 69, 'A'},
    {"margin_record_shorter_than_five", {}, Cat({Raw({7, 3, 1, 21, 61}), Bytes("A")}), 20, 60, 'A'},
    {"long_record_skipped_whole",
     {},
     Cat({Raw({7, 10, 3, 1, 1, 1, 1, 1, 1, 1}), Bytes("B")}),
     9,
     69,
     'B'},
    {"two_records_in_a_row", {}, Cat({Raw({7, 5, 1, 3, 60, 7, 4, 9, 0}), Bytes("B")}), 2, 59, 'B'},
    {"margin_zero_wraps_to_minus_one", {}, Cat({Raw({7, 5, 1, 0, 0}), Bytes("C")}), -1, -1, 'C'},
    {"record_after_text_is_left_to_the_reader",
     {},
     Cat({Bytes("A"), Raw({7, 5, 1, 3, 60})}),
     9,
     69,
     'A'},
    {"second_mark_is_text", {}, Raw({12, 'x'}), 9, 69, 12},
    {"no_mark", Bytes("no mark here"), {}, 9, 69, kFetchPastEnd},
    {"file_ends_after_the_mark", {}, {}, 9, 69, kFetchPastEnd},
    {"file_ends_after_a_record", {}, Raw({7, 3, 9}), 9, 69, kFetchPastEnd},
    // A record cut short reads its missing bytes as data and stops at the end.
    {"record_cut_short", {}, Raw({7, 200, 1}), -2, -2, kFetchPastEnd},
    // The mark as the last byte of the first 2048-byte block.
    {"text_starts_on_a_new_block", ByteVec(1023, ' '), Bytes("Z"), 9, 69, 'Z'},
    {"record_across_blocks", ByteVec(1021, ' '), Cat({Raw({7, 5, 1, 5, 50}), Bytes("Q")}), 4, 49,
     'Q'},
};

class TextStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(TextStart, ReaderStandsAtTheFirstTextByte) {
  const StartCase& c = GetParam();
  for (int layout = 1; layout <= 5; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    DocumentSpec d = Layout(layout);
    d.beforeMark = c.beforeMark;
    d.writeMark = c.name != std::string("no_mark");
    d.body = c.body;
    OpenedDocument doc(d);
    ASSERT_EQ(doc.result, 0);
    ProcRecord* p = doc.proc();
    EXPECT_EQ(p->leftMargin, c.left);
    EXPECT_EQ(p->rightMargin, c.right);
    EXPECT_EQ(p->textOffset, 0u);
    EXPECT_EQ(p->firstLine, 1);
    EXPECT_EQ(FetchByte(doc.host.buffer()), c.firstByte);
  }
}

INSTANTIATE_TEST_SUITE_P(Open, TextStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The position a host saves right after the open is that of the first text byte.
TEST(TextStartPosition, TellAfterOpenGivesTheTextOffset) {
  DocumentSpec d = Layout(4);
  d.beforeMark = Bytes("abc");
  d.body = Cat({Raw({7, 5, 1, 5, 50}), Bytes("Text")});
  OpenedDocument doc(d);
  VwStreamTell(doc.host.buffer(), doc.proc());
  EXPECT_EQ(doc.proc()->textOffset, 1024u + 3 + 1 + 5);

  DocumentSpec six = Layout6('3');
  six.body = Bytes("Text");
  OpenedDocument six_doc(six);
  EXPECT_EQ(six_doc.proc()->textOffset, 512u);
  VwStreamTell(six_doc.host.buffer(), six_doc.proc());
  EXPECT_EQ(six_doc.proc()->textOffset, 512u);
}

// Layout 6 starts at 512 whatever lies there: no mark is looked for.
TEST(TextStartPosition, Layout6BeginsAt512) {
  for (char generation : {'3', '2', '1'}) {
    DocumentSpec d = Layout6(generation);
    d.body = Raw({12, 7, 5, 1, 3, 60});
    OpenedDocument doc(d);
    ASSERT_EQ(doc.result, 0);
    EXPECT_EQ(doc.proc()->firstLine, 0);
    EXPECT_EQ(doc.proc()->leftMargin, 9);
    EXPECT_EQ(FetchByte(doc.host.buffer()), 12);
  }
}

}  // namespace
