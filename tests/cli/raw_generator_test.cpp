/*
 * Plays one fixed series of calls into librevenge's raw generator and into RawTextGenerator and
 * compares the two texts, then converts a small document to the raw format while counting forks.
 * The library's generator prints to standard output, which is captured, while the other keeps its
 * text in log().
 */
#include "formats/raw_generator.h"

#include <gtest/gtest.h>
#include <librevenge-generators/librevenge-generators.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <iostream>

#include "formats/format_table.h"
#include "formats/writer.h"
#include "host/filter_host.h"
#include "model/code_page.h"
#include "sample_documents.h"
#include "sink_fixture.h"

namespace pfsconv {
namespace {

// Every call of the interface, with properties of each kind.
void PlayEveryCall(librevenge::RVNGTextInterface& to) {
  librevenge::RVNGPropertyList props;
  props.insert("fo:margin-left", 1.25, librevenge::RVNG_INCH);
  props.insert("fo:line-height", 1.5, librevenge::RVNG_PERCENT);
  props.insert("style:name", "P & <1>");
  props.insert("text:level", 2);
  librevenge::RVNGPropertyListVector stops;
  stops.append(sinktest::TabStop(1.1, "left"));
  stops.append(sinktest::TabStop(3.1, "char"));
  props.insert("style:tab-stops", stops);
// PFSCONV_TEXT_CALLS applies one of these to each call by its argument: a property list, nothing
// or a string. A call added to that list is played here without further change.
#define PLAY_P(name) to.name(props);
#define PLAY_V(name) to.name();
#define PLAY_S(name) to.name(librevenge::RVNGString("5\xc2\xa2 <b> & \"c\""));
  PFSCONV_TEXT_CALLS(PLAY_P, PLAY_V, PLAY_S)
#undef PLAY_P
#undef PLAY_V
#undef PLAY_S
}

TEST(RawTextGenerator, LogsEveryCallAsLibrevengesRawGenerator) {
  ::testing::internal::CaptureStdout();
  {
    librevenge::RVNGRawTextGenerator theirs(false);
    PlayEveryCall(theirs);
  }
  // Text still buffered by stdio or iostream would be missing from the capture. The generator's
  // scope has ended by now, so anything its destructor prints is included.
  std::fflush(stdout);
  std::cout.flush();
  std::string expected = ::testing::internal::GetCapturedStdout();
  RawTextGenerator ours;
  PlayEveryCall(ours);
  EXPECT_EQ(ours.log(), expected);
  // Guards against a match between two nearly empty logs.
  EXPECT_GT(expected.size(), 1000u);
}

// Raised by a handler that runs in the parent just before a fork, in whichever thread forks, hence
// atomic. The handler cannot be unregistered, so the counter lives at namespace scope.
std::atomic<int> gForks{0};

// The raw output of a document is made without a child process, which in a
// threaded process could inherit a lock held by another thread.
TEST(RawTextGenerator, TheRawFormatForksNoProcess) {
  ::pthread_atfork([] { ++gForks; }, nullptr, nullptr);
  testing::ScratchDir dir;
  std::string doc = dir.Write("doc.pfs", testing::WriteDocument(2, "", "", "\rHello.\r\x0e"));
  std::string error;
  auto page = CodePage::Load("CP437", error);
  ASSERT_TRUE(page.has_value()) << error;
  std::unique_ptr<Writer> writer = MakeWriter(*FindFormat("raw"), {*page, false, "doc", {}});
  std::ostringstream out;
  ASSERT_EQ(RunFilter(doc, &writer->calls(out), HostSettings{}).status, HostStatus::Converted);
  ASSERT_TRUE(writer->finish(out, error)) << error;
  EXPECT_NE(out.str().find("insertText(text: Hello.)"), std::string::npos) << out.str();
  EXPECT_EQ(gForks.load(), 0);
}

}  // namespace
}  // namespace pfsconv
