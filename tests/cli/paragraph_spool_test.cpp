// The body spooled to a temporary file: every paragraph comes back as it
// went in, an empty paragraph costs a byte, and without a file the input is
// read again for the same paragraphs and the same document.
#include "model/paragraph_spool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/filter_host.h"
#include "model/document_player.h"
#include "model/paragraph_assembler.h"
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
  ParagraphSpool spool(Cp437(), false);
  spool.Open();
  std::string error;
  TabStops none = std::make_shared<const std::vector<TabStopRecord>>();
  TabStops some = std::make_shared<const std::vector<TabStopRecord>>(
      std::vector<TabStopRecord>{{1, 0, 0, {}, 2880}, {4, '.', 0, {}, 5040}});
  Recorder in;
  for (int p = 0; p < 300; ++p) {
    ParagraphLook look;
    look.align = p % 4;
    look.left = p * 10;
    look.first = -p;
    look.marginLeft = 1440 + p;
    look.marginRight = 10800 - p;
    look.spacing = p % 3 == 0 ? 480 : 240;
    look.tabs = p % 7 < 3 ? some : none;
    std::vector<std::string> texts;
    // Up to 3 runs, and at 31 and 40 more than a paragraph's first byte counts.
    const int count = p == 31 ? 31 : p == 40 ? 40 : p % 4;
    for (int r = 0; r < count; ++r) {
      texts.push_back(
          std::string(p % 50 == 1 ? 70000 + r : p * 13 % 200, static_cast<char>('a' + r)));
    }
    std::vector<pfsconv::Run> runs;
    for (size_t r = 0; r < texts.size(); ++r) {
      runs.push_back({static_cast<unsigned>(r + p) % (p == 7 ? 1000u : unsigned{kAttributeSets}),
                      texts[r], r == 2});
    }
    in.BodyParagraph(look, p % 5 == 0, runs);
    spool.Add(look, p % 5 == 0, runs);
  }
  Recorder out;
  ASSERT_TRUE(spool.Replay(out, error)) << error;
  EXPECT_EQ(spool.fault(), "");
  ASSERT_EQ(out.paragraphs.size(), in.paragraphs.size());
  for (size_t n = 0; n < in.paragraphs.size(); ++n) {
    ExpectSame(in.paragraphs[n], out.paragraphs[n], n);
  }
}

// An empty paragraph with the look of the one before costs a byte, one with
// a page break before it too; a look or tab stops that change cost their numbers.
TEST(ParagraphSpool, WritesWhatChangedOnly) {
  ParagraphSpool spool(Cp437(), false);
  spool.Open();
  ParagraphLook look;
  look.tabs = std::make_shared<const std::vector<TabStopRecord>>();
  spool.Add(look, false, {});  // the first byte and the empty stops' count
  const std::uint64_t first = 2;
  for (int p = 0; p < 100000; ++p) spool.Add(look, p % 10 == 0, {});
  Recorder out;
  std::string error;
  ASSERT_TRUE(spool.Replay(out, error)) << error;
  EXPECT_EQ(spool.spooled(), first + 100000);
  ASSERT_EQ(out.paragraphs.size(), 100001u);
  EXPECT_TRUE(out.paragraphs[1].breakBefore);
  EXPECT_FALSE(out.paragraphs[2].breakBefore);

  ParagraphSpool changing(Cp437(), false);
  changing.Open();
  changing.Add(look, false, {});
  // One number of six changes: all six follow, 720 and the spacing 240 in
  // two bytes each, the others in one.
  look.left = 720;
  changing.Add(look, false, {});
  const std::string text = "abc";
  // The first byte, the attributes, the size and the text.
  changing.Add(look, false, std::vector<pfsconv::Run>{{kBold, text, false}});
  ASSERT_TRUE(changing.Replay(out, error)) << error;
  EXPECT_EQ(changing.spooled(), first + (1 + 8) + (1 + 1 + 1 + 3));
}

std::vector<std::string> Calls(const RecordingDocument& doc) {
  std::vector<std::string> calls;
  for (const auto& call : doc.calls()) {
    calls.push_back(call.name + " " + call.props.getPropString().cstr() + " " + call.text);
  }
  return calls;
}

// The body paragraphs of a document, through a spool whose file serves, or
// one in a scratch folder that is not there, which reads the input again;
// `reads` counts the reads of the input. `memory`: the spool's, 0 for a
// file from the start.
std::vector<Got> Spooled(const std::string& path, bool commands, bool withFile, int& reads,
                         std::string& fault, std::string& error, std::size_t memory = 0) {
  std::optional<testing::ScratchFolderIs> missing;
  if (!withFile) missing.emplace("/nonexistent/scratch");
  HostSettings settings;
  FilterInput input(path, settings);
  reads = 0;
  ParagraphSpool spool(
      Cp437(), commands,
      [&](FilterOutput& calls, std::string& why) {
        ++reads;
        const HostResult again = input.Read(&calls);
        why = again.detail;
        return again.status == HostStatus::Converted;
      },
      memory);
  spool.Open();
  struct Adder : ParagraphListener {
    explicit Adder(ParagraphSpool& s) : spool(s) {}
    void BodyParagraph(const ParagraphLook& look, bool breakBefore,
                       std::span<const Run> runs) override {
      spool.Add(look, breakBefore, runs);
    }
    void RegionParagraph(bool, const ParagraphLook&, std::span<const Run>) override {}
    ParagraphSpool& spool;
  } adder(spool);
  ParagraphAssembler assembler(Cp437(), commands, adder);
  ++reads;
  EXPECT_EQ(input.Read(&assembler).status, HostStatus::Converted);
  assembler.Finish();
  Recorder out;
  if (!spool.Replay(out, error)) out.paragraphs.clear();
  fault = spool.fault();
  return out.paragraphs;
}

// Every example: a spool without a file reads the input a second time and
// gives the paragraphs the file gives, saying why it had no file; one that
// holds the document in memory needs neither.
TEST(ParagraphSpool, WithoutAFileReadsTheInputAgain) {
  for (const auto& entry : std::filesystem::directory_iterator(PFS_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".pfs") continue;
    for (bool commands : {false, true}) {
      SCOPED_TRACE(entry.path().string() + (commands ? " with commands" : ""));
      int reads = 0;
      std::string fault, error;
      const std::vector<Got> fromFile =
          Spooled(entry.path().string(), commands, true, reads, fault, error);
      EXPECT_EQ(reads, 1);
      EXPECT_EQ(fault, "");
      const std::vector<Got> again =
          Spooled(entry.path().string(), commands, false, reads, fault, error);
      EXPECT_EQ(error, "");
      EXPECT_EQ(reads, 2);
      EXPECT_EQ(fault, "cannot make a temporary file in /nonexistent/scratch: " +
                           std::string(std::strerror(ENOENT)));
      ASSERT_GT(fromFile.size(), 1u);
      ASSERT_EQ(again.size(), fromFile.size());
      for (size_t n = 0; n < again.size(); ++n) ExpectSame(fromFile[n], again[n], n);
      // Held in memory, the examples need no file: one read, no fault.
      const std::vector<Got> held = Spooled(entry.path().string(), commands, false, reads, fault,
                                            error, ParagraphSpool::kMemory);
      EXPECT_EQ(reads, 1);
      EXPECT_EQ(fault, "");
      ASSERT_EQ(held.size(), fromFile.size());
      for (size_t n = 0; n < held.size(); ++n) ExpectSame(fromFile[n], held[n], n);
      // Past its memory the spool makes the file, and without one reads again.
      const std::vector<Got> outgrown =
          Spooled(entry.path().string(), commands, false, reads, fault, error, 64);
      EXPECT_EQ(reads, 2);
      EXPECT_EQ(fault.rfind("cannot make a temporary file in /nonexistent/scratch", 0), 0u);
      ASSERT_EQ(outgrown.size(), fromFile.size());
      for (size_t n = 0; n < outgrown.size(); ++n) ExpectSame(fromFile[n], outgrown[n], n);
    }
  }
}

// When the second read fails too, or finds other paragraphs than the first
// did, the replay fails with both reasons, the scratch folder named.
TEST(ParagraphSpool, FailsWhenTheSecondReadDoes) {
  testing::ScratchFolderIs missing("/nonexistent/scratch");
  ParagraphLook look;
  look.tabs = std::make_shared<const std::vector<TabStopRecord>>();
  const std::string doc = std::string(PFS_EXAMPLES_DIR) + "/write-a.pfs";
  struct Case {
    const char* name;
    ReadAgain readAgain;
    const char* error;
  } cases[] = {
      {"no second read", {}, "cannot make a temporary file in /nonexistent/scratch: "},
      {"a read that fails",
       [](FilterOutput&, std::string& why) {
         why = "Input/output error";
         return false;
       },
       "; reading the input again: Input/output error"},
      {"another document",
       [&doc](FilterOutput& calls, std::string&) {
         return RunFilter(doc, &calls, HostSettings{}).status == HostStatus::Converted;
       },
       "; the input changed before it was read again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParagraphSpool spool(Cp437(), false, c.readAgain, 0);
    spool.Open();
    for (int p = 0; p < 3; ++p) spool.Add(look, false, {});
    Recorder out;
    std::string error;
    EXPECT_FALSE(spool.Replay(out, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.rfind("cannot make a temporary file in /nonexistent/scratch", 0), 0u) << error;
  }
}

// Every example, with and without command text, played as pfsconv plays
// it: the document's calls are the same whether the spool's file serves or,
// without a scratch folder, the input is read again.
TEST(ParagraphSpool, PlaysTheSameFromTheFileAndFromASecondRead) {
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PFS_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".pfs") continue;
    for (bool commands : {false, true}) {
      SCOPED_TRACE(entry.path().string() + (commands ? " with commands" : ""));
      auto play = [&](bool withFile) {
        std::optional<testing::ScratchFolderIs> missing;
        if (!withFile) missing.emplace("/nonexistent/scratch");
        HostSettings settings;
        settings.date = "2020-01-01T00:00:00Z";
        FilterInput input(entry.path().string(), settings);
        ParagraphSpool spool(
            Cp437(), commands,
            [&](FilterOutput& calls, std::string& why) {
              const HostResult again = input.Read(&calls);
              why = again.detail;
              return again.status == HostStatus::Converted;
            },
            0);
        spool.Open();
        EXPECT_EQ(spool.fault().empty(), withFile) << spool.fault();
        RecordingDocument doc;
        PlayerSettings played;
        played.spool = &spool;
        DocumentPlayer player(Cp437(), commands, doc, played);
        EXPECT_EQ(input.Read(&player.calls()).status, HostStatus::Converted);
        EXPECT_TRUE(player.Finish()) << player.failure();
        return Calls(doc);
      };
      const std::vector<std::string> fromFile = play(true);
      EXPECT_GT(fromFile.size(), 10u);
      EXPECT_EQ(play(false), fromFile);
      ++documents;
    }
  }
  EXPECT_GE(documents, 10);
}

}  // namespace
}  // namespace pfsconv
