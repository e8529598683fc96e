#include "host/filter_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "model/code_page.h"
#include "model/paragraph_assembler.h"
#include "sample_documents.h"

namespace pfsconv {
namespace {

using testing::ScratchDir;
using testing::WriteDocument;

// Keeps the text and the breaks, which is all these tests look at.
class Recorder : public FilterOutput {
 public:
  void Char(std::int32_t ch) override { text += static_cast<char>(ch); }
  void Break(std::int32_t kind, std::int32_t, std::int32_t answer) override {
    breaks.push_back(kind);
    answers.push_back(answer);
    if (kind == VW_BREAK_PARAGRAPH) text += '|';
  }
  std::string text;
  std::vector<int> breaks;
  std::vector<int> answers;
};

// Three paragraphs (the first line end after the text start is dropped).
const char kBody[] = "\rOne.\r\rTwo.\r\x0e";

TEST(FilterHost, StopsAtEveryParagraphAndReadsOnToTheEnd) {
  ScratchDir dir;
  std::string path = dir.Write("doc.pfs", WriteDocument(2, "", "", kBody));
  Recorder out;
  HostResult result = RunFilter(path, &out, HostSettings{});
  ASSERT_EQ(result.status, HostStatus::Converted) << result.detail;
  EXPECT_EQ(out.text, "One.||Two.|");
  EXPECT_EQ(out.breaks, (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(out.answers, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(result.reads, 4u);  // one read per paragraph, the last ends the document
}

// The host hands an output its characters in runs, each in its place
// among the other calls: a run ends at the next call of another kind, at a
// read's end, or when the host's room for them is full.
class RunRecorder : public FilterOutput {
 public:
  void Chars(std::span<const std::uint8_t> bytes) override {
    runs.push_back(bytes.size());
    text.append(bytes.begin(), bytes.end());
  }
  void Char(std::int32_t ch) override { text += "<" + std::to_string(ch) + ">"; }
  void Break(std::int32_t kind, std::int32_t, std::int32_t) override {
    text += "|" + std::to_string(kind);
  }
  std::string text;
  std::vector<std::size_t> runs;
};

TEST(FilterHost, CharactersComeInRunsInTheirPlace) {
  ScratchDir dir;
  const std::string longLine(1300, 'x');
  std::string path =
      dir.Write("doc.pfs", WriteDocument(2, "", "", "\r" + longLine + "\r\rTwo.\r\x0e"));
  RunRecorder out;
  HostResult result = RunFilter(path, &out, HostSettings{});
  ASSERT_EQ(result.status, HostStatus::Converted) << result.detail;
  EXPECT_EQ(out.text, longLine + "|1|1Two.|1|2");
  EXPECT_EQ(out.runs, (std::vector<std::size_t>{512, 512, 276, 4}));
}

// Each paragraph's text and the margins it was given, in columns.
class MarginListener : public ParagraphListener {
 public:
  void BodyParagraph(const ParagraphLook& look, bool, std::span<const Run> runs) override {
    std::string text;
    for (const Run& run : runs) text += run.text;
    seen.push_back(text + " " + std::to_string(look.marginLeft / VW_TWIPS_PER_COLUMN) + "-" +
                   std::to_string(look.marginRight / VW_TWIPS_PER_COLUMN));
  }
  void RegionParagraph(bool, const ParagraphLook&, std::span<const Run>) override {}
  std::vector<std::string> seen;
};

// A record of byte 7 (length 5, kind 1, margins at 1-based columns 21 and
// 61) changes the margins without a call of its own; they are the margins of
// the paragraph that holds it, whether the host stops at every paragraph or not.
TEST(FilterHost, AMarginRecordAppliesToTheParagraphItStandsIn) {
  using namespace std::string_literals;
  const std::string record = "\x07\x05\x01\x15\x3d"s;
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> want;  // after the first paragraph, "Wide."
  };
  const Case cases[] = {
      {"on the paragraph's only line",
       "\x01Wide.\x01"s + record + "Narrow.\x01" + "After.\x01\x0e",
       {"Narrow. 20-60", "After. 20-60"}},
      {"on its last line",
       "\x01Wide.\x00One\x01"s + record + "two.\x01" + "After.\x01\x0e",
       {"One two. 20-60", "After. 20-60"}},
      {"in the paragraph the document ends in",
       "\x01Wide.\x01"s + record + "Last.\x0e",
       {"Last. 20-60"}},
  };
  std::string error;
  const std::optional<CodePage> codePage = CodePage::Load("CP437", error);
  ASSERT_TRUE(codePage) << error;
  ScratchDir dir;
  // The header's margins, which the first paragraph keeps.
  const std::pair<const char*, const char*> layouts[] = {{"TYPE 3", "Wide. 10-70"},
                                                         {"TYPE 4", "Wide. 9-69"}};
  for (const auto& [signature, wide] : layouts) {
    for (const Case& c : cases) {
      for (bool stops : {true, false}) {
        SCOPED_TRACE(std::string(signature) + ", " + c.name + (stops ? ", stops" : ""));
        std::string path = dir.Write("doc.pfs", testing::LayoutDocument(signature, "", "", c.body));
        MarginListener listener;
        ParagraphAssembler assembler(*codePage, false, listener);
        HostSettings settings;
        settings.stopAtParagraphs = stops;
        ASSERT_EQ(RunFilter(path, &assembler, settings).status, HostStatus::Converted);
        assembler.Finish();
        std::vector<std::string> want{wide};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(listener.seen, want);
      }
    }
  }
}

TEST(FilterHost, WithoutStopsOneReadConvertsAll) {
  ScratchDir dir;
  std::string path = dir.Write("doc.pfs", WriteDocument(2, "", "", kBody));
  Recorder out;
  HostSettings settings;
  settings.stopAtParagraphs = false;
  HostResult result = RunFilter(path, &out, settings);
  ASSERT_EQ(result.status, HostStatus::Converted);
  EXPECT_EQ(out.text, "One.||Two.|");
  EXPECT_EQ(result.reads, 1u);
}

// A stop asked for between two reads abandons the document at that paragraph;
// the stop is asked with its own context.
TEST(FilterHost, AStopEndsTheConversionAtTheNextParagraph) {
  ScratchDir dir;
  std::string path = dir.Write("doc.pfs", WriteDocument(2, "", "", kBody));
  Recorder out;
  HostSettings settings;
  int readsBeforeStop = 2;
  settings.stopped = {[](void* left) { return (*static_cast<int*>(left))-- <= 0 ? 1 : 0; },
                      &readsBeforeStop};
  HostResult result = RunFilter(path, &out, settings);
  EXPECT_EQ(result.status, HostStatus::Stopped);
  EXPECT_EQ(out.text, "One.||");
  EXPECT_EQ(result.reads, 2u);
}

TEST(FilterHost, FileProblemsGiveTheirStatus) {
  ScratchDir dir;
  struct Case {
    std::string path;
    HostStatus status;
  };
  const Case cases[] = {
      {dir.path() + "/missing.pfs", HostStatus::CannotOpen},
      {dir.path(), HostStatus::CannotOpen},
      {dir.Write("notes.txt", "just some text\n"), HostStatus::NotPfs},
      {dir.Write("empty", ""), HostStatus::NotPfs},
      {dir.Write("version3", WriteDocument(3, "", "", kBody)), HostStatus::NotPfs},
      // Reading this file at offset 0 fails with an I/O error.
      {"/proc/self/mem", HostStatus::IoError},
  };
  for (const Case& c : cases) {
    Recorder out;
    HostResult result = RunFilter(c.path, &out, HostSettings{});
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_TRUE(out.text.empty()) << c.path;
    if (c.status == HostStatus::CannotOpen || c.status == HostStatus::IoError) {
      EXPECT_FALSE(result.detail.empty()) << c.path;
    }
  }
}

TEST(FilterHost, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
  ScratchDir dir;
  std::string fifo = dir.path() + "/pipe.pfs";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto run =
      std::async(std::launch::async, [&] { return RunFilter(fifo, nullptr, HostSettings{}); });
  if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "RunFilter waits for a writer of " << fifo;
    // Let the waiting open return, so that the test can end.
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  HostResult result = run.get();
  EXPECT_EQ(result.status, HostStatus::CannotOpen);
  EXPECT_NE(result.detail.find("pipe"), std::string::npos) << result.detail;
}

// An input read a second time, as a spool that failed reads it, gives the
// whole document again, from a file, from memory and from standard input
// (copied once); a damaged document's warnings come with each read; a
// refused one reaches neither.
TEST(FilterHost, AnInputReadAgainGivesTheWholeDocumentAgain) {
  ScratchDir dir;
  const std::string document = WriteDocument(2, "", "", kBody);
  const std::string cut = document.substr(0, document.size() - 2);  // no document-end mark
  std::string path = dir.Write("doc.pfs", document);
  std::string cutPath = dir.Write("cut.pfs", cut);
  // Both reads of one input.
  auto twice = [&](const std::string& from, bool memory, Recorder& first, Recorder& second) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(from.data()),
                                        from.size());
    FilterInput input = memory ? FilterInput(bytes, HostSettings{}) : FilterInput(from, {});
    HostResult one = input.Read(&first);
    HostResult two = input.Read(&second);
    EXPECT_EQ(one.status, two.status);
    EXPECT_EQ(one.warnings, two.warnings);
    EXPECT_EQ(one.reads, two.reads);
    return two;
  };
  for (bool memory : {false, true}) {
    Recorder first, second;
    HostResult result = twice(memory ? document : path, memory, first, second);
    ASSERT_EQ(result.status, HostStatus::Converted) << memory;
    EXPECT_EQ(first.text, "One.||Two.|") << memory;
    EXPECT_EQ(second.text, first.text) << memory;
    EXPECT_EQ(second.breaks, first.breaks) << memory;
    EXPECT_EQ(result.reads, 4u) << memory;  // one read's

    Recorder cutFirst, cutSecond;
    HostResult damaged = twice(memory ? cut : cutPath, memory, cutFirst, cutSecond);
    EXPECT_EQ(damaged.warnings.size(), 1u) << memory;
    EXPECT_EQ(cutSecond.text, cutFirst.text) << memory;
    EXPECT_FALSE(cutSecond.text.empty()) << memory;
  }
  // Standard input is copied once and read through twice.
  int saved = ::dup(STDIN_FILENO);
  int in = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  ::dup2(in, STDIN_FILENO);
  ::close(in);
  Recorder first, second;
  HostResult piped = twice("-", false, first, second);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  EXPECT_EQ(piped.status, HostStatus::Converted);
  EXPECT_EQ(first.text, "One.||Two.|");
  EXPECT_EQ(second.text, first.text);

  Recorder refusedFirst, refusedSecond;
  HostResult refused =
      twice(dir.Write("notes.txt", "just some text\n"), false, refusedFirst, refusedSecond);
  EXPECT_EQ(refused.status, HostStatus::NotPfs);
  EXPECT_TRUE(refusedFirst.breaks.empty());
  EXPECT_TRUE(refusedSecond.breaks.empty());
}

// The file is read in large blocks that serve the filter's small reads,
// seeks and tells: a document of many blocks, whose look-ahead seeks back
// across their edges, reads as the same bytes in memory do.
TEST(FilterHost, AFileReadsAsTheSameBytesInMemory) {
  std::string body = "\r";
  for (int i = 0; body.size() < 300000; ++i) {
    body += "Line " + std::to_string(i) + " of a paragraph that wraps on to the next line\r";
    if (i % 7 == 6) body += "\r";
  }
  body += "\x0e";
  ScratchDir dir;
  const std::string document = WriteDocument(2, "", "", body);
  std::string path = dir.Write("long.pfs", document);
  Recorder fromFile, fromMemory;
  HostResult file = RunFilter(path, &fromFile, HostSettings{});
  HostResult memory =
      RunFilter(std::span<const std::uint8_t>(
                    reinterpret_cast<const std::uint8_t*>(document.data()), document.size()),
                &fromMemory, HostSettings{});
  ASSERT_EQ(file.status, HostStatus::Converted) << file.detail;
  ASSERT_EQ(memory.status, HostStatus::Converted) << memory.detail;
  EXPECT_GT(fromFile.text.size(), 250000u);
  EXPECT_EQ(fromFile.text, fromMemory.text);
  EXPECT_EQ(fromFile.breaks, fromMemory.breaks);
  EXPECT_EQ(file.reads, memory.reads);
}

std::int16_t ReadNothing(FileBuffer*, ProcRecord*) { return 0; }
std::int16_t ReadOnlySectionKind(FileBuffer*, ProcRecord* proc) {
  VwStreamSection(nullptr, proc);
  return 0;
}

TEST(FilterHost, GivesUpOnAReadThatMakesNoProgress) {
  ScratchDir dir;
  std::string path = dir.Write("doc.pfs", WriteDocument(2, "", "", kBody));
  for (auto read : {ReadNothing, ReadOnlySectionKind}) {
    FilterRoutineTable table{};
    VwGetRtns(&table, 19);
    table.slot[VW_RTN_STREAM_READ - 1] = reinterpret_cast<VwRoutine>(read);
    HostSettings settings;
    settings.routines = &table;
    Recorder out;
    HostResult result = RunFilter(path, &out, settings);
    EXPECT_EQ(result.status, HostStatus::Incomplete);
    EXPECT_EQ(result.reads, 1u);
    EXPECT_FALSE(result.detail.empty());
  }
}

}  // namespace
}  // namespace pfsconv
