#include <gtest/gtest.h>

#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

TEST(TextSink, WritesAParagraphALineWithTheFooterLast) {
  EXPECT_EQ(Render(MakeTextSink),
            "Page header\n"
            "Item\tA & <B>\t12.50\n"
            "E = mc2 \"quoted\"\n"
            "Right\n"
            "Page footer\n");
}

TEST(RawSink, LogsEveryCallWithoutTouchingStandardOutput) {
  ::testing::internal::CaptureStdout();
  std::string raw = Render(MakeRawSink);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(raw.starts_with("setDocumentMetaData(dc:title: Sample & <Title>)\nstartDocument()\n"))
      << raw;
  EXPECT_NE(raw.find("      openSpan(fo:font-weight: bold, style:text-underline-style: solid, "
                     "style:text-underline-type: single)\n"
                     "        insertText(text: A & <B>)\n"),
            std::string::npos)
      << raw;
  EXPECT_NE(raw.find("    openFooter(librevenge:occurrence: all)\n"), std::string::npos);
  EXPECT_TRUE(raw.ends_with("  closePageSpan()\nendDocument()\n")) << raw;
}

}  // namespace
}  // namespace pfsconv::sinktest
