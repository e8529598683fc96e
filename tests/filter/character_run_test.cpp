// Characters whose attribute bytes straddle the end of a block, in every
// layout family: the run stops short of them and the calls stay the text's.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "filter/reader_checks.h"
#include "input/file_buffer.h"
#include "kit/call_table.h"
#include "kit/document_builder.h"

namespace {

using reader_checks::Body;
using reader_checks::Convert;

struct Family {
  const char* name;
  DocumentSpec spec;
  std::size_t textStart;  // file offset of the first body byte
  ByteVec lineStart;      // what opens the line before its characters
  ByteVec bold;           // a bold 'B' with its attribute bytes
};

TEST(CharacterRun, StyledCharactersAcrossTheBlockEndKeepTheirCalls) {
  const Family families[] = {
      {"layout 1", Layout(1), 1025, {}, Raw({0xC2, 0x02})},
      {"layout 3", Layout(3), 1025, {}, Raw({0xC2, 0x12})},
      {"layout 4", Layout(4), 1025, Raw({0}), Raw({0xC2, 0x02})},
      {"layout 6 gen 2", Layout6('2'), 512, {}, Raw({0xC2, 0x02})},
      {"layout 6 gen 2, two attribute bytes", Layout6('2'), 512, {}, Raw({0xC2, 0x42, 0x00})},
      {"layout 6 gen 3", Layout6('3'), 512, Raw({0x10}), Raw({0xC2, 0x02})},
      {"layout 6 gen 3, two attribute bytes", Layout6('3'), 512, Raw({0x10}),
       Raw({0xC2, 0x42, 0x00})},
  };
  for (const Family& f : families) {
    // Where the block in hand after the open ends.
    DocumentSpec probe = f.spec;
    probe.body = Bytes(std::string(5000, 'a'));
    OpenedDocument opened(probe);
    const FileBuffer* fb = opened.host.buffer();
    const std::size_t edge = fb->bufferOffset + fb->bufferLength;
    ASSERT_GT(edge, f.textStart + 8) << f.name;
    // The first bold character begins at each offset around the edge, so that
    // its attribute bytes fall before, across and after it.
    for (std::size_t boldAt = edge - 4; boldAt <= edge + 1; ++boldAt) {
      const std::size_t plain = boldAt - f.textStart - f.lineStart.size();
      DocumentSpec d = f.spec;
      d.leftMargin = 1;
      d.rightMargin = 250;
      d.body =
          Cat({f.lineStart, Bytes(std::string(plain, 'a')), f.bold, f.bold, Bytes("z"), Raw({14})});
      const ByteVec file = Build(d);
      ASSERT_EQ(file.size(), f.textStart + d.body.size()) << f.name;
      EXPECT_EQ(Body(Convert(d)), Calls({Text(std::string(plain, 'a')), "OutAttr(2,1)", Text("BB"),
                                         "OutAttr(2,0)", Text("z"), "OutBreak(2,0)"}))
          << f.name << ", bold at " << boldAt;
    }
  }
}

}  // namespace
