/*
 * Plays short and long documents through the plain-text, laid-out-text and raw call-log sinks and
 * compares what reaches the output. The short cases go through Render in one step. The long case
 * drives a sink by hand, giving the same stream to begin() and finish() so that text written early
 * and text written at the end join up.
 */
#include <gtest/gtest.h>

#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

TEST(TextSink, WritesAParagraphALineWithTheFooterLast) {
  // Bold, superscript, alignment and the page break leave no mark here, while tabs stay tab
  // characters.
  EXPECT_EQ(Render(MakeTextSink),
            "Page header\n"
            "Item\tA & <B>\t12.50\n"
            "E = mc2 \"quoted\"\n"
            "Right\n"
            "Page footer\n");
}

// A long document reaches the stream as it is played, not at the end, in
// both kinds of text; what finish() adds completes it, the footer last.
TEST(TextSink, WritesALongBodyAsItComes) {
  for (auto makeSink : {MakeTextSink, MakeLayoutTextSink}) {
    std::unique_ptr<Sink> sink = makeSink({ChooseTypeface(false)});
    std::ostringstream out;
    sink->begin(out);
    TextDocument& doc = sink->document();
    BeginSample(doc);
    const pfsconv::Run foot[] = {{0, "the footer", false}};
    const ParagraphFormat plain = Format(1);
    const RegionParagraph footer[] = {{plain, foot}};
    doc.Region(RegionKind::kFooter, footer);
    const std::string line(60, 'x');
    constexpr int kParagraphs = 20000;
    for (int i = 0; i < kParagraphs; ++i) PlainParagraph(doc, plain, {line.c_str()});
    // Measured before End() and finish(), so it counts only what was written during play. The
    // bound is 20000 * 60 / 2 = 600000 bytes, which leaves room for text still held back.
    const std::size_t before = out.str().size();
    EXPECT_GT(before, kParagraphs * line.size() / 2);
    doc.End();
    std::string error;
    ASSERT_TRUE(sink->finish(out, error)) << error;
    const std::string text = out.str();
    EXPECT_GT(text.size(), kParagraphs * (line.size() + 1));
    EXPECT_TRUE(text.starts_with(line + "\n" + line + "\n"));
    EXPECT_TRUE(text.ends_with("the footer\n")) << text.substr(text.size() - 100);
  }
}

TEST(RawSink, LogsEveryCallWithoutTouchingStandardOutput) {
  ::testing::internal::CaptureStdout();
  std::string raw = Render(MakeRawSink);
  // Fetching the captured text also ends the capture, so later failure messages print normally.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(
      raw.starts_with("setDocumentMetaData(dc:language: und, dc:title: Sample & <Title>, "
                      "meta:generator: pfsconv test)\nstartDocument()\n"))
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
