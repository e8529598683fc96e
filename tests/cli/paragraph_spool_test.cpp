// The body spooled to a temporary file: every paragraph comes back as it
// went in, and a document played in one pass with its body spooled is
// played as with a survey pass first.
#include "model/paragraph_spool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/filter_host.h"
#include "model/document_player.h"
#include "model/document_survey.h"
#include "recording_document.h"
#include "sample_documents.h"

namespace pfsconv {
namespace {

using testing::Cp437;
using testing::RecordingDocument;

// A paragraph as a listener got it, tab stops by value.
struct Got {
  ParagraphLook look;
  // Copied out of look.tabs, so that stops are compared by content and not by which shared list
  // they came from.
  std::vector<TabStopRecord> stops;
  bool breakBefore;
  std::vector<StoredParagraph::StoredRun> runs;
};

// Serves on both sides: fed directly it holds what is expected, and fed by Replay it holds what
// the spool gave back.
class Recorder : public ParagraphListener {
 public:
  void BodyParagraph(const ParagraphLook& look, bool breakBefore,
                     std::span<const Run> runs) override {
    // Dereferences look.tabs, so a paragraph without tab stops needs an empty list, not a null
    // pointer.
    Got& got = paragraphs.emplace_back(Got{look, *look.tabs, breakBefore, {}});
    for (const Run& run : runs) got.runs.push_back({run.attrs, std::string(run.text), run.note});
  }
  void RegionParagraph(bool, const ParagraphLook&, std::span<const Run>) override {
    ADD_FAILURE() << "a region paragraph from the spool";
  }
  std::vector<Got> paragraphs;
};

// The size checks are fatal, so the loops never index past the shorter list. They leave only this
// function, and the caller goes on to the next paragraph.
void ExpectSame(const Got& a, const Got& b, size_t n) {
  SCOPED_TRACE("paragraph " + std::to_string(n));
  EXPECT_EQ(a.look.align, b.look.align);
  EXPECT_EQ(a.look.left, b.look.left);
  EXPECT_EQ(a.look.first, b.look.first);
  EXPECT_EQ(a.look.marginLeft, b.look.marginLeft);
  EXPECT_EQ(a.look.marginRight, b.look.marginRight);
  EXPECT_EQ(a.look.spacing, b.look.spacing);
  EXPECT_EQ(a.breakBefore, b.breakBefore);
  ASSERT_EQ(a.stops.size(), b.stops.size());
  for (size_t s = 0; s < a.stops.size(); ++s) {
    EXPECT_EQ(a.stops[s].kind, b.stops[s].kind);
    EXPECT_EQ(a.stops[s].position, b.stops[s].position);
  }
  ASSERT_EQ(a.runs.size(), b.runs.size());
  for (size_t r = 0; r < a.runs.size(); ++r) {
    EXPECT_EQ(a.runs[r].attrs, b.runs[r].attrs);
    EXPECT_EQ(a.runs[r].text, b.runs[r].text);
    EXPECT_EQ(a.runs[r].note, b.runs[r].note);
  }
}

// Paragraphs of every size, some larger than a block of the file, with tab
// stops that change, come back whole and in order.
TEST(ParagraphSpool, GivesBackEveryParagraphInOrder) {
  ParagraphSpool spool;
  std::string error;
  ASSERT_TRUE(spool.Open(error)) << error;
  TabStops none = std::make_shared<const std::vector<TabStopRecord>>();
  TabStops some = std::make_shared<const std::vector<TabStopRecord>>(
      std::vector<TabStopRecord>{{1, 0, 0, {}, 2880}, {4, '.', 0, {}, 5040}});
  Recorder in;
  // The fields vary with different periods (4, 3, 7 and 5), so neighbouring paragraphs differ in
  // changing combinations. Every fourth paragraph, starting with 0, has no runs at all.
  for (int p = 0; p < 300; ++p) {
    ParagraphLook look;
    look.align = p % 4;
    look.left = p * 10;
    look.first = -p;
    look.marginLeft = 1440 + p;
    look.marginRight = 10800 - p;
    look.spacing = p % 3 == 0 ? 480 : 240;
    // Three paragraphs with stops alternate with four without, so a list is both repeated and
    // returned to after a change.
    look.tabs = p % 7 < 3 ? some : none;
    std::vector<std::string> texts;
    for (int r = 0; r < p % 4; ++r) {
      // Paragraph 51 gets three runs of 70000, 70001 and 70002 characters, as 51 % 50 is 1 and 51
      // % 4 is 3. Paragraph 3 gets three of 39.
      texts.push_back(
          std::string(p % 50 == 1 ? 70000 + r : p * 13 % 200, static_cast<char>('a' + r)));
    }
    // Built in a second loop, once `texts` has stopped growing, so that a string a run may refer
    // to no longer moves.
    std::vector<pfsconv::Run> runs;
    for (size_t r = 0; r < texts.size(); ++r) {
      // Attributes wrap around below kAttributeSets. Only a third run is a note, so notes occur
      // where p % 4 is 3.
      runs.push_back({static_cast<unsigned>(r + p) % kAttributeSets, texts[r], r == 2});
    }
    in.BodyParagraph(look, p % 5 == 0, runs);
    spool.Add(look, p % 5 == 0, runs);
  }
  Recorder out;
  ASSERT_TRUE(spool.Replay(out, error)) << error;
  ASSERT_EQ(out.paragraphs.size(), in.paragraphs.size());
  for (size_t n = 0; n < in.paragraphs.size(); ++n) {
    ExpectSame(in.paragraphs[n], out.paragraphs[n], n);
  }
}

// Joins name, properties and text into one string per call, so that two recordings compare with a
// single EXPECT_EQ and a mismatch is printed readably.
std::vector<std::string> Calls(const RecordingDocument& doc) {
  std::vector<std::string> calls;
  for (const auto& call : doc.calls) {
    calls.push_back(call.name + " " + call.props.getPropString().cstr() + " " + call.text);
  }
  return calls;
}

// Every example, with and without command text: one pass with a spool
// makes the calls that a survey pass and a play pass make.
TEST(ParagraphSpool, PlaysAsASurveyPassDoes) {
  // Counts conversions, two for each file, so the minimum of 10 at the end means five examples. It
  // also fails the test if the directory holds no examples.
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PFS_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".pfs") continue;
    for (bool commands : {false, true}) {
      SCOPED_TRACE(entry.path().string() + (commands ? " with commands" : ""));
      HostSettings settings;
      // Fixed, so that both conversions are given the same date.
      settings.date = "2020-01-01T00:00:00Z";

      // The same survey goes to the player and, through settings.survey, to the filter run that
      // fills it.
      DocumentSurvey survey(Cp437(), commands);
      RecordingDocument twice;
      DocumentPlayer two(Cp437(), commands, &survey, twice, {});
      settings.survey = &survey.calls();
      EXPECT_EQ(RunFilter(entry.path().string(), &two.calls(), settings).status,
                HostStatus::Converted);
      EXPECT_TRUE(two.Finish());

      DocumentSurvey made(Cp437(), commands);
      ParagraphSpool spool;
      std::string error;
      ASSERT_TRUE(spool.Open(error)) << error;
      RecordingDocument once;
      PlayerSettings played;
      played.spool = &spool;
      DocumentPlayer one(Cp437(), commands, &made, once, played);
      // Has to be cleared: settings is shared with the run above and would still point to its
      // survey, giving this run the extra pass it is meant to do without.
      settings.survey = nullptr;
      EXPECT_EQ(RunFilter(entry.path().string(), &one.calls(), settings).status,
                HostStatus::Converted);
      EXPECT_TRUE(one.Finish()) << one.failure();

      // Two empty recordings would also compare equal.
      EXPECT_GT(once.calls.size(), 10u);
      EXPECT_EQ(Calls(once), Calls(twice));
      ++documents;
    }
  }
  EXPECT_GE(documents, 10);
}

}  // namespace
}  // namespace pfsconv
