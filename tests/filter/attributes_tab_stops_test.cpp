/*
 * Checks the services that turn attribute bytes and tab columns in a ProcRecord into host calls.
 * Each fixture test sets fields of the record, calls one service and compares the host's call log,
 * where order matters as much as content. The record also carries state between calls: attrBits
 * holds what the host was last told, so a later send depends on it.
 */
#include <gtest/gtest.h>

#include "convert/attributes.h"
#include "convert/tab_stops.h"
#include "interface/proc_record.h"
#include "kit/call_table.h"
#include "kit/recording_host.h"

namespace {

class Services : public ::testing::Test {
 protected:
  void SetUp() override { host.Attach(file); }
  ProcRecord* proc() { return host.proc(); }
  // Declared before host, so it is destroyed after it.
  MemoryFile file;
  RecordingHost host;
};

TEST(AttrBitsFromBytes, SelectorDecidesWhereTheScriptBitsComeFrom) {
  struct Case {
    std::uint8_t first, second, selector, want;
  };
  // With selector 0 the first byte gives all five bits. With selector 1 it gives only bits 0 to 2,
  // and the second byte gives the other two crosswise: its 0x02 becomes 0x10 and its 0x04 becomes
  // 0x08.
  const Case cases[] = {
      {0x1F, 0, 0, 0x1F}, {0x1F, 0, 1, 0x07}, {0, 0x06, 1, 0x18}, {0x18, 0, 1, 0},
      {0, 0x02, 1, 0x10}, {0, 0x04, 1, 0x08}, {0xE0, 0xFF, 0, 0},  // only bits 0 to 4 count
  };
  for (const Case& c : cases) {
    std::uint8_t bits = 0;
    AttrBitsFromBytes(c.first, c.second, c.selector, bits);
    EXPECT_EQ(bits, c.want) << int(c.first) << "," << int(c.second) << "," << int(c.selector);
  }
  std::uint8_t kept = 0x10;
  AttrBitsFromBytes(0x01, 0, 0, kept);
  EXPECT_EQ(kept, 0x11) << "ORs into the byte, clears nothing";
}

TEST_F(Services, SendAllAttributesSendsFiveInFixedOrder) {
  // The record starts with no bits set, so this first call must log the all-off sequence.
  SendAllAttributes(proc());
  proc()->attrBits = 0x1F;
  SendAllAttributes(proc());
  EXPECT_EQ(host.calls, Calls({AllAttributesOff(), "OutAttr(2,1)", "OutAttr(4,1)", "OutAttr(3,1)",
                               "OutAttr(11,1)", "OutAttr(10,1)"}));
  EXPECT_EQ(proc()->attrBits, 0x1F);
}

TEST_F(Services, SendAttributeChangesSendsOnlyTheDifferenceInItsOrder) {
  // From 0x03 to 0x05 bit 0 stays, bit 2 goes on and bit 1 goes off, so two calls are due, italic
  // before bold.
  proc()->attrBits = 0x03;
  SendAttributeChanges(0x05, proc());
  EXPECT_EQ(host.calls, Calls({"OutAttr(3,1)", "OutAttr(2,0)"}));
  EXPECT_EQ(proc()->attrBits, 0x05);

  host.Clear();
  SendAttributeChanges(0x05, proc());
  EXPECT_TRUE(host.calls.empty());

  proc()->attrBits = 0;
  SendAttributeChanges(0xFF, proc());  // bits 5 to 7 are ignored
  EXPECT_EQ(host.calls, Calls({"OutAttr(4,1)", "OutAttr(3,1)", "OutAttr(2,1)", "OutAttr(10,1)",
                               "OutAttr(11,1)"}));
  EXPECT_EQ(proc()->attrBits, 0x1F);
}

// The record already holds the announced state when the host is called.
std::uint8_t gSeenBits[8];
int gSeen = 0;
std::int32_t SeeBits(std::int32_t, std::int32_t, VwHostWord u1, VwHostWord) {
  // The host word u1 carries the RecordingHost itself, which leads back to the record. gSeen must
  // be zeroed before each use, as gSeenBits has room for 8 entries.
  gSeenBits[gSeen++] = reinterpret_cast<RecordingHost*>(u1)->proc()->attrBits;
  return 0;
}

TEST_F(Services, AttrBitsIsWrittenBeforeEachCall) {
  VwSetSoRtn(VW_OUT_ATTR, reinterpret_cast<VwSoRoutine>(reinterpret_cast<void (*)(void)>(&SeeBits)),
             proc());
  gSeen = 0;
  proc()->attrBits = 0x01;
  SendAttributeChanges(0x06, proc());
  ASSERT_EQ(gSeen, 3);
  EXPECT_EQ(gSeenBits[0], 0x00);  // underline off
  EXPECT_EQ(gSeenBits[1], 0x04);  // italic on
  EXPECT_EQ(gSeenBits[2], 0x06);  // bold on
}

TEST_F(Services, SendTabStopsFillsEachRecordAfresh) {
  proc()->tabCount = 4;
  proc()->tabColumns[0] = 5;
  proc()->tabKinds[0] = 0;
  proc()->tabColumns[1] = 10;
  proc()->tabKinds[1] = '.';
  // Follows the '.' stop on purpose: its 46 must not linger in the next record, which shows 0
  // again. A column is 144 twips, so -1 gives -144.
  proc()->tabColumns[2] = -1;
  proc()->tabKinds[2] = 17;  // anything but '.' is a left stop
  // 300 columns are more twips than 16 bits hold.
  proc()->tabColumns[3] = 300;
  SendTabStops(proc());
  EXPECT_EQ(host.calls, Calls({"OutTabsBegin()", "OutTab(1,0,0,720)", "OutTab(4,46,0,1440)",
                               "OutTab(1,0,0,-144)", "OutTab(1,0,0,43200)", "OutTabsEnd()"}));
}

TEST_F(Services, SendTabStopsSendsAtMostThirtyAndNoneForACountBelowOne) {
  proc()->tabCount = 45;
  for (int i = 0; i < 45; ++i) proc()->tabColumns[i] = static_cast<std::int16_t>(i);
  SendTabStops(proc());
  // Thirty stops plus the begin and end calls. Entry 30 is the last stop sent, column 29, at 29 *
  // 144 = 4176 twips.
  EXPECT_EQ(host.calls.size(), 32u);
  EXPECT_EQ(host.calls[30], "OutTab(1,0,0,4176)");

  for (std::int16_t count : {0, -5, -32768}) {
    host.Clear();
    proc()->tabCount = count;
    SendTabStops(proc());
    EXPECT_EQ(host.calls, Calls({"OutTabsBegin()", "OutTabsEnd()"})) << count;
  }
}

}  // namespace
