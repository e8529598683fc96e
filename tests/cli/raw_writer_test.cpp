/*
 * Checks the raw writer against librevenge's own raw generator by playing one document into both
 * at once and comparing the two logs as text. The documents are a shared sample, a hand-built one
 * for rarer cases, and the example files run through the filter and the document player. A
 * separate test counts forks while a small document goes through the raw format. That counter is
 * global to the process and is never reset.
 */
#include "formats/raw_writer.h"

#include <gtest/gtest.h>
#include <librevenge-generators/librevenge-generators.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "formats/format_table.h"
#include "formats/writer.h"
#include "host/filter_host.h"
#include "model/code_page.h"
#include "model/document_player.h"
#include "model/paragraph_spool.h"
#include "recording_document.h"
#include "rvng/rvng_bridge.h"
#include "sample_documents.h"
#include "sink_fixture.h"

namespace pfsconv {
namespace {

// Plays one document into two.
class Both : public TextDocument {
 public:
  // Holds references only, so both documents must outlive this one. Each call goes to a first and
  // then to b with the same arguments, which keeps the two logs comparable call by call.
  Both(TextDocument& a, TextDocument& b) : a_(a), b_(b) {}
  void Begin(const DocumentInfo& info, const PageLayout& page) override {
    a_.Begin(info, page);
    b_.Begin(info, page);
  }
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override {
    a_.Region(kind, paragraphs);
    b_.Region(kind, paragraphs);
  }
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override {
    a_.Paragraph(format, breakBefore, runs);
    b_.Paragraph(format, breakBefore, runs);
  }
  void End() override {
    a_.End();
    b_.End();
  }

 private:
  TextDocument &a_, &b_;
};

// Our log of a document and librevenge's raw generator's of the same
// document as the bridge plays it.
void ExpectTheSameLog(const std::function<void(TextDocument&)>& play) {
  // Our writer keeps its log in memory, while librevenge's prints to standard output, hence the
  // capture around the playing.
  RawWriter ours;
  ::testing::internal::CaptureStdout();
  {
    // With false the generator prints each call rather than a score of how well opening and
    // closing calls balance. The inner scope destroys it and the bridge before the capture is
    // read.
    librevenge::RVNGRawTextGenerator theirs(false);
    RvngBridge bridge(theirs);
    Both both(ours, bridge);
    play(both);
  }
  // Both C stdio and iostream buffers are emptied while standard output is still captured, so no
  // part of the log is left behind.
  std::fflush(stdout);
  std::cout.flush();
  const std::string expected = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ours.log(), expected);
}

TEST(RawWriter, LogsAsLibrevengesRawGeneratorDoesTheBridgedCalls) {
  ExpectTheSameLog(sinktest::PlaySample);
  // A landscape page, notes, every attribute, margins on both sides.
  ExpectTheSameLog([](TextDocument& doc) {
    DocumentInfo info;
    info.description = "Original format: X";
    info.date = "2001-02-03T04:05:06Z";
    info.language = "de-CH";
    info.generator = "pfsconv test";
    PageLayout page;
    page.width = 14;
    page.height = 8.5;
    doc.Begin(info, page);
    ParagraphFormat f = sinktest::Format(7, Align::kJustify, -1, 9, 0, {{1, true}});
    f.marginRight = 1441;
    std::vector<pfsconv::Run> runs;
    // One run for each value from 0 to kAttributeSets - 1, each ending in a tab so that tabs are
    // met under every attribute set.
    for (unsigned attrs = 0; attrs < kAttributeSets; ++attrs) runs.push_back({attrs, "a\t", false});
    runs.push_back({0, "a note, \tits tab kept", true});
    // A note without text, straight after another note: both logs must still agree on it.
    runs.push_back({0, "", true});
    doc.Paragraph(f, true, runs);
    doc.End();
  });
  // Every example, as the model plays it.
  for (const auto& entry : std::filesystem::directory_iterator(PFS_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".pfs") continue;
    SCOPED_TRACE(entry.path().string());
    ExpectTheSameLog([&entry](TextDocument& doc) {
      // The spool and the player get the same code page and the same command setting. The spool is
      // declared first because the player works through a pointer to it, and it is opened before
      // any paragraph can arrive.
      ParagraphSpool spool(testing::Cp437(), true);
      spool.Open();
      PlayerSettings played;
      played.spool = &spool;
      DocumentPlayer player(testing::Cp437(), true, doc, played);
      EXPECT_EQ(RunFilter(entry.path().string(), &player.calls(), HostSettings{}).status,
                HostStatus::Converted);
      EXPECT_TRUE(player.Finish());
    });
  }
}

// Atomic because a fork handler runs on whichever thread calls fork.
std::atomic<int> gForks{0};

// The raw output of a document is made without a child process, which in a
// threaded process could inherit a lock held by another thread.
TEST(RawWriter, TheRawFormatForksNoProcess) {
  ::pthread_atfork([] { ++gForks; }, nullptr, nullptr);
  testing::ScratchDir dir;
  std::string doc = dir.Write("doc.pfs", testing::WriteDocument(2, "", "", "\rHello.\r\x0e"));
  std::string error;
  auto page = CodePage::Load("CP437", error);
  // Has to stop the test on failure, since the page is dereferenced for the writer below.
  ASSERT_TRUE(page.has_value()) << error;
  std::unique_ptr<Writer> writer = MakeWriter(*FindFormat("raw"), {*page, false, "doc", {}});
  std::ostringstream out;
  // The filter's calls go in first, and finish completes the output on the same stream.
  ASSERT_EQ(RunFilter(doc, &writer->calls(out), HostSettings{}).status, HostStatus::Converted);
  ASSERT_TRUE(writer->finish(out, error)) << error;
  // Finding the text proves that a document was really produced, so zero forks cannot come from a
  // writer that did nothing.
  EXPECT_NE(out.str().find("insertText(text: Hello.)"), std::string::npos) << out.str();
  EXPECT_EQ(gForks.load(), 0);
}

}  // namespace
}  // namespace pfsconv
