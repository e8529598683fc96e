// The trace's lines, made in blocks of the writer's own, across the block's edges.
#include "formats/trace_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace pfsconv {
namespace {

TEST(TraceWriter, WritesEveryCallAsALineWithItsNumbers) {
  std::ostringstream out;
  TraceWriter trace(out);
  trace.HostStep("VwStreamRead");
  trace.Char(65);
  trace.Char(0);
  trace.Char(255);
  trace.Char(65535);  // past a byte: a header line ran past the end
  trace.Char(-1);
  trace.CharKind(32, 7);
  trace.Mark(4, 0);
  trace.Attr(2, 1);
  trace.Height(-24);
  trace.Align(1);
  trace.Indents(576, 0, -2147483647 - 1);
  trace.TabsBegin();
  trace.Tab(TabStopRecord{4, '.', 0, {0, 0}, 2147483647});
  trace.TabsEnd();
  trace.Margins(1296, 9936);
  trace.Region(1, 3);
  trace.Break(1, 0, 1);
  trace.Break(6, 0, 0);
  trace.SectionKind(0);
  trace.Spacing(1, 240, 0, 0);
  trace.Flush();
  EXPECT_EQ(out.str(),
            "# VwStreamRead\n"
            "OutChar 65\nOutChar 0\nOutChar 255\nOutChar 65535\nOutChar -1\n"
            "OutCharKind 32 kind=7\n"
            "OutMark code=4 zero=0\n"
            "OutAttr attr=2 state=1\n"
            "OutHeight -24\n"
            "OutAlign 1\n"
            "OutIndents left=576 second=0 first=-2147483648\n"
            "OutTabsBegin\n"
            "OutTab kind=4 char=46 third=0 pos=2147483647\n"
            "OutTabsEnd\n"
            "OutMargins left=1296 right=9936\n"
            "OutRegion region=1 three=3\n"
            "OutBreak kind=1 zero=0 -> 1\n"
            "OutBreak kind=6 zero=0\n"
            "OutSectionKind 0\n"
            "OutSpacing one=1 spacing=240 zero1=0 zero2=0\n");
}

// Lines of every length fill many blocks, and a host step longer than a
// block goes out whole; nothing leaves before the flush but whole blocks.
TEST(TraceWriter, LinesCrossTheBlocksWhole) {
  std::ostringstream out;
  std::string expected;
  TraceWriter trace(out);
  const std::string longStep(200000, 'x');
  for (int i = 0; i < 30000; ++i) {
    trace.Char(i % 300);
    expected += "OutChar " + std::to_string(i % 300) + "\n";
    if (i % 997 == 0) {
      trace.Indents(i, -i, 2147483647);
      expected += "OutIndents left=" + std::to_string(i) + " second=" + std::to_string(-i) +
                  " first=2147483647\n";
    }
    if (i == 12345) {
      trace.HostStep(longStep);
      expected += "# " + longStep + "\n";
    }
  }
  EXPECT_LT(out.str().size(), expected.size());
  EXPECT_EQ(out.str(), expected.substr(0, out.str().size()));
  trace.Flush();
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
}  // namespace pfsconv
