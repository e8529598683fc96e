/*
 * Checks how header and footer lines are sent to a recording host, one for each EmitRegionLine
 * call, and how EmitPendingRegions works through those still flagged. Flags in the record say
 * which lines remain. Two lines of the same kind share one region, opened by OutBreak(6,0) and
 * closed by OutBreak(7,0). When the host stops at the line break, the closing stays behind as a
 * flag for the next call.
 */
#include "convert/region_line.h"

#include <gtest/gtest.h>

#include "input/file_buffer.h"
#include "interface/proc_record.h"
#include "kit/call_table.h"
#include "kit/document_builder.h"
#include "kit/recording_host.h"

namespace {

// Four lines whose texts lie at 10, 20, 30 and 40 of a small file; the
// reader stands at 90, where body text would begin.
class Regions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::uint8_t> data(100, '.');
    const char* texts[] = {"Head1", "Head2", "Foot1", "Foot2"};
    for (int i = 0; i < 4; ++i) {
      std::copy(texts[i], texts[i] + 5, data.begin() + 10 * (i + 1));
      std::uint32_t offset = 10 * static_cast<std::uint32_t>(i + 1);
      offsets[i] = offset;
    }
    file.data() = data;
    host.Attach(file);
    ProcRecord* p = host.proc();
    p->fileBuffer = host.buffer();
    // The index order is header 1, header 2, footer 1, footer 2.
    for (int i = 0; i < 4; ++i) {
      p->regionOffset[i] = offsets[i];
      p->regionLength[i] = 5;
    }
    // Alignment 1 sends no OutAlign, so tests that keep it see none. The tests below show 0 sent
    // as OutAlign(3) and 2 as OutAlign(2).
    p->headerAlign = p->footerAlign = 1;
    // Sending a line reads elsewhere in the file, so a known position lets a test check that the
    // reader is put back.
    BufferSeek(host.buffer(), 90);
  }
  ProcRecord* proc() { return host.proc(); }
  std::uint32_t offsets[4];
  MemoryFile file;
  RecordingHost host;
};

TEST_F(Regions, TwoHeaderLinesAndAFooterLineGoOutAsTwoRegions) {
  proc()->regionFlags = region::kHeader1 | region::kHeader2 | region::kFooter1;
  proc()->headerAlign = proc()->footerAlign = 0;
  proc()->headerAttrBits = 2;
  host.breakAnswer = [](int) { return 1; };  // a first line or a pair never stops
  EXPECT_EQ(EmitRegionLine(proc()), 1);
  EXPECT_EQ(EmitRegionLine(proc()), 1);
  EXPECT_EQ(EmitRegionLine(proc()), 1);
  // Attributes and alignment are sent again for the second header line, but the attribute goes off
  // once, when the region closes. The footer has no attribute bits and so sends no OutAttr.
  EXPECT_EQ(host.calls,
            Calls({"OutBreak(6,0)", "OutRegion(1,3)", "OutAttr(2,1)", "OutAlign(3)", Text("Head1"),
                   "OutBreak(1,0)",  //
                   "OutAttr(2,1)", "OutAlign(3)", Text("Head2"), "OutBreak(1,0)", "OutAttr(2,0)",
                   "OutBreak(7,0)",  //
                   "OutBreak(6,0)", "OutRegion(2,3)", "OutAlign(3)", Text("Foot1"), "OutBreak(1,0)",
                   "OutBreak(7,0)"}))
      << host.Joined();
  EXPECT_EQ(proc()->regionFlags, 0);
  EXPECT_EQ(proc()->inRegion, 0);
  EXPECT_EQ(proc()->textOffset, 90u);
  EXPECT_EQ(BufferTell(host.buffer()), 90u);
}

TEST_F(Regions, FooterLineTwoJoinsFooterLineOneAndNeitherStops) {
  proc()->regionFlags = region::kFooter1 | region::kFooter2;
  proc()->footerAlign = 2;
  proc()->footerAttrBits = 1;
  host.breakAnswer = [](int) { return 1; };
  EXPECT_EQ(EmitRegionLine(proc()), 1);
  EXPECT_EQ(EmitRegionLine(proc()), 1);
  EXPECT_EQ(host.calls, Calls({"OutBreak(6,0)", "OutRegion(2,3)", "OutAttr(4,1)", "OutAlign(2)",
                               Text("Foot1"), "OutBreak(1,0)",  //
                               "OutAttr(4,1)", "OutAlign(2)", Text("Foot2"), "OutBreak(1,0)",
                               "OutAttr(4,0)", "OutBreak(7,0)"}))
      << host.Joined();
  EXPECT_EQ(proc()->regionFlags, 0);
}

TEST_F(Regions, ASecondLineAloneOpensItsOwnRegionAndMayStopTheHost) {
  proc()->regionFlags = region::kFooter2;
  // 7 sets three attribute bits. The tests above show bit value 2 as attribute 2 and 1 as
  // attribute 4, which leaves 4 for attribute 3.
  proc()->footerAttrBits = 7;
  host.breakAnswer = [](int) { return 1; };
  // The result 0 reports the stop. The line itself is done, so its flag is gone and only the
  // closing remains.
  EXPECT_EQ(EmitRegionLine(proc()), 0);
  EXPECT_EQ(host.calls, Calls({"OutBreak(6,0)", "OutRegion(2,3)", "OutAttr(2,1)", "OutAttr(4,1)",
                               "OutAttr(3,1)", Text("Foot2"), "OutBreak(1,0)"}));
  EXPECT_EQ(proc()->regionFlags, region::kClosePending);

  // The next call only closes the region; the line is not sent again.
  host.Clear();
  EXPECT_EQ(EmitRegionLine(proc()), 1);
  EXPECT_EQ(host.calls, Calls({"OutAttr(2,0)", "OutAttr(4,0)", "OutAttr(3,0)", "OutBreak(7,0)"}));
  EXPECT_EQ(proc()->regionFlags, 0);
}

TEST_F(Regions, AlignmentCodesAndHeaderLineTwoAlone) {
  proc()->regionFlags = region::kHeader2;
  proc()->headerAlign = 2;
  // With no stop from the host, the line and the closing of its region go out in the same call.
  EXPECT_EQ(EmitRegionLine(proc()), 1);
  EXPECT_EQ(host.calls, Calls({"OutBreak(6,0)", "OutRegion(1,3)", "OutAlign(2)", Text("Head2"),
                               "OutBreak(1,0)", "OutBreak(7,0)"}));
}

TEST_F(Regions, TextPastTheEndOfTheFileSendsTheEndOfDataValue) {
  proc()->regionFlags = region::kHeader1;
  // Bytes 97 to 99 are the last three of the 100, so a length of 5 gives three dots and then two
  // end-of-data values.
  proc()->regionOffset[0] = 97;
  proc()->regionLength[0] = 5;
  EmitRegionLine(proc());
  EXPECT_EQ(From(host.calls, "OutChar(46)"), Calls({Text("..."), "OutChar(65535)", "OutChar(65535)",
                                                    "OutBreak(1,0)", "OutBreak(7,0)"}));
}

TEST_F(Regions, PendingLoopStopsAndResumesAndIgnoresUnknownFlagBits) {
  // The low five bits are the ones that count. A loop that waited for the whole word to become 0
  // would not end with the upper bits set.
  proc()->regionFlags = region::kFooter2 | 0xFFE0;  // bits a restored block may carry
  host.breakAnswer = [](int n) { return n == 1 ? 1 : 0; };
  EXPECT_EQ(EmitPendingRegions(proc()), 0);
  EXPECT_EQ(host.calls.front(), "OutIndents(0,0,0)");
  EXPECT_EQ(host.calls[1], "OutAlign(1)");
  host.Clear();
  EXPECT_EQ(EmitPendingRegions(proc()), 1);
  // Each call sends the indents and alignment first, even when only the closing is left to do.
  EXPECT_EQ(host.calls, Calls({"OutIndents(0,0,0)", "OutAlign(1)", "OutBreak(7,0)"}));
  EXPECT_EQ(proc()->regionFlags & 31, 0);
}

}  // namespace
