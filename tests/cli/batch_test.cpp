#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "base/format_names.h"
#include "driver/convert_one.h"
#include "driver/inputs.h"
#include "driver/plan.h"
#include "driver/pool.h"
#include "sample_documents.h"

namespace pfsconv {
namespace {

using testing::ScratchDir;
using testing::Slurp;
using testing::WriteDocument;

// `output` is -o's value, or "--beside".
std::vector<Job> Plan(const std::string& output, const std::vector<Input>& inputs,
                      std::string* error = nullptr) {
  Options options;
  options.format = FindFormat("html");
  options.beside = output == "--beside";
  options.output = options.beside ? "" : output;
  std::vector<Job> jobs;
  std::string why;
  bool ok = PlanJobs(options, inputs, jobs, why);
  if (error != nullptr) *error = ok ? "" : why;
  return jobs;
}

TEST(CollectInputs, WalksFoldersButNotOurTemporaryFilesOrALoop) {
  ScratchDir dir;
  const std::string root = dir.path() + "/tree";
  std::filesystem::create_directories(root + "/sub/deeper");
  std::filesystem::create_directories(root + "/out/sub");
  dir.Write("tree/c.pfs", "c");
  dir.Write("tree/sub/deeper/b.pfs", "b");
  dir.Write("tree/out/sub/b.txt", "an output of an earlier run");
  dir.Write("tree/.pfsconv-AbC123", "a temporary file");
  dir.Write("elsewhere.pfs", "e");
  std::filesystem::create_directory_symlink(root, root + "/sub/loop");
  std::filesystem::create_symlink(dir.path() + "/elsewhere.pfs", root + "/link.pfs");

  Options options;
  options.inputs = {root};
  std::vector<Input> inputs;
  std::string error;
  ASSERT_TRUE(CollectInputs(options, inputs, error)) << error;
  std::vector<std::string> relative;
  for (const Input& in : inputs) {
    EXPECT_TRUE(in.walked) << in.path;
    EXPECT_EQ(in.error, "") << in.path;
    relative.push_back(in.relative);
  }
  // The output folder is walked like any: which of its files are this run's
  // outputs is for the plan to say.
  EXPECT_EQ(relative,
            (std::vector<std::string>{"c.pfs", "link.pfs", "out/sub/b.txt", "sub/deeper/b.pfs"}));
}

TEST(PlanJobs, LeavesOutOnlyTheOutputsOfThisRunFoundInTheWalk) {
  ScratchDir dir;
  const std::string root = dir.path() + "/in";
  std::filesystem::create_directories(root + "/out/sub");
  const std::string doc = WriteDocument(2, "", "", "\rHello.\r\x0e");
  dir.Write("in/a.pfs", doc);
  dir.Write("in/b.pfs", doc);
  // Under -o DIR the outputs of the folder `in` go to DIR/in.
  std::filesystem::create_directories(root + "/out/in");
  dir.Write("in/out/in/a.html", "<p>Hello.</p>, from an earlier run");
  dir.Write("in/out/in/b.html", doc);  // a document by that name: still an input
  dir.Write("in/out/sub/c.pfs", doc);
  Options options;
  options.inputs = {root};
  std::vector<Input> inputs;
  std::string error;
  ASSERT_TRUE(CollectInputs(options, inputs, error)) << error;
  ASSERT_EQ(inputs.size(), 5u);
  std::vector<std::string> planned;
  for (const Job& job : Plan(root + "/out", inputs, &error)) {
    planned.push_back(job.input.relative + " -> " +
                      std::filesystem::path(job.output).lexically_relative(root).string() +
                      (job.overwrites.empty() ? "" : " over an input"));
  }
  EXPECT_EQ(error, "");
  EXPECT_EQ(planned, (std::vector<std::string>{"a.pfs -> out/in/a.html",
                                               "b.pfs -> out/in/b.html over an input",
                                               "out/in/b.html -> out/in/out/in/b.html",
                                               "out/sub/c.pfs -> out/in/out/sub/c.html"}));
}

TEST(PlanJobs, WhereEachOutputGoes) {
  const Input a{"docs/a.pfs", "a.pfs", false};
  const Input b{"other/b", "b", false};
  struct Case {
    std::string output;
    std::vector<Input> inputs;
    std::vector<std::string> outputs;  // empty: refused
  };
  const Case cases[] = {
      {"", {a}, {""}},  // standard output
      {"x.html", {a}, {"x.html"}},
      {"out/", {a}, {"out/a.html"}},
      {"--beside", {a}, {"docs/a.html"}},
      {"--beside", {a, b}, {"docs/a.html", "other/b.html"}},
      {"out", {a, b}, {"out/a.html", "out/b.html"}},
      // Several inputs, or a folder even of one document, never go to
      // standard output or beside the inputs unasked.
      {"", {a, b}, {}},
      {"", {{"tree/c.pfs", "c.pfs", true, {}, "tree"}}, {}},
      // A folder keeps its own name and its tree below -o DIR.
      {"out", {{"tree/sub/c.pfs", "sub/c.pfs", true, {}, "tree/"}}, {"out/tree/sub/c.html"}},
      // Equal names in two folders, and folders of one name, do not meet.
      {"out",
       {{"disk1/LETTER.PFS", "LETTER.PFS", true, {}, "disk1"},
        {"disk2/LETTER.PFS", "LETTER.PFS", true, {}, "disk2/"}},
       {"out/disk1/LETTER.html", "out/disk2/LETTER.html"}},
      {"out",
       {{"1/docs/a.pfs", "a.pfs", true, {}, "1/docs"},
        {"2/docs/a.pfs", "a.pfs", true, {}, "2/docs"}},
       {"out/1/docs/a.html", "out/2/docs/a.html"}},
      // Two files of one name keep their relative folders, without "..".
      {"out",
       {{"a/doc.pfs", "doc.pfs", false}, {"../b/doc.pfs", "doc.pfs", false}, b},
       {"out/a/doc.html", "out/b/doc.html", "out/b.html"}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto jobs = Plan(c.output, c.inputs, &error);
    SCOPED_TRACE("-o '" + c.output + "', first input " + c.inputs[0].path);
    if (c.outputs.empty()) {
      EXPECT_NE(error.find("-o DIR for the outputs, or --beside"), std::string::npos) << error;
      continue;
    }
    ASSERT_EQ(error, "");
    ASSERT_EQ(jobs.size(), c.outputs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      EXPECT_EQ(jobs[i].output, c.outputs[i]);
      EXPECT_EQ(jobs[i].clash, "");
    }
  }
}

TEST(PlanJobs, NamesThatDifferInTheExtensionKeepIt) {
  struct Case {
    std::string output;
    std::vector<Input> inputs;
    std::vector<std::string> outputs;
    std::vector<std::string> clashes;
  };
  const Case cases[] = {
      // Numbered versions of one letter, as DOS users kept them.
      {"out",
       {{"d/LETTER.1", "LETTER.1", false}, {"d/LETTER.2", "LETTER.2", false}},
       {"out/LETTER.1.html", "out/LETTER.2.html"},
       {"", ""}},
      // Only the inputs that would meet keep their extension.
      {"out",
       {{"d/a.pfs", "a.pfs", false}, {"d/a", "a", false}, {"d/b.pfs", "b.pfs", false}},
       {"out/a.pfs.html", "out/a.html", "out/b.html"},
       {"", "", ""}},
      // Beside the inputs likewise.
      {"--beside",
       {{"d/a.pfs", "a.pfs", false}, {"d/a.txt", "a.txt", false}},
       {"d/a.pfs.html", "d/a.txt.html"},
       {"", ""}},
      // A file given twice still meets itself.
      {"out",
       {{"x/a.pfs", "a.pfs", false}, {"x/a.pfs", "a.pfs", false}},
       {"out/a.pfs.html", "out/a.pfs.html"},
       {"", "x/a.pfs"}},
  };
  for (const Case& c : cases) {
    auto jobs = Plan(c.output, c.inputs);
    ASSERT_EQ(jobs.size(), c.outputs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      EXPECT_EQ(jobs[i].output, c.outputs[i]) << c.inputs[i].path;
      EXPECT_EQ(jobs[i].clash, c.clashes[i]) << c.inputs[i].path;
    }
  }
}

TEST(PlanJobs, AnOutputThatIsAnotherInputIsRefused) {
  ScratchDir dir;
  std::string doc = dir.Write("a.pfs", "x");
  std::string page = dir.Write("page.html", "an input too");
  std::filesystem::create_directory(dir.path() + "/out");
  std::filesystem::create_symlink(page, dir.path() + "/out/a.html");
  std::filesystem::create_hard_link(page, dir.path() + "/a.html");

  // Into a folder where a link to an input has the output's name, and beside
  // the inputs where a hard link to one has it: a.pfs must not write over it.
  for (const std::string& output : {dir.path() + "/out", std::string("--beside")}) {
    auto jobs = Plan(output, {{doc, "a.pfs", false}, {page, "page.html", false}});
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].overwrites, page) << "-o '" << output << "'";
    EXPECT_EQ(jobs[1].overwrites, output == "--beside" ? page : "") << "-o '" << output << "'";
  }
  // An output that is no input is free.
  auto alone = Plan("--beside", {{doc, "a.pfs", false}, {dir.Write("b.pfs", "y"), "b.pfs", false}});
  EXPECT_EQ(alone[0].overwrites, "");
  EXPECT_EQ(alone[1].overwrites, "");
}

// A second run beside the inputs finds the first one's outputs in the walk:
// those are no inputs, so a document's output keeps its plain name (and is
// found to be there already) rather than taking a new one beside the old.
// Two files that are no documents keep theirs, as before.
TEST(PlanJobs, BesideTheInputsAnEarlierRunsOutputIsNoInput) {
  ScratchDir dir;
  const std::string doc = dir.Write("a.pfs", WriteDocument(2, "", "", "\rHello.\r\x0e"));
  const std::string earlier = dir.Write("a.html", "<p>Hello.</p>");
  const std::string letter = dir.Write("notes.doc", "a letter, no PFS document");
  const std::string page = dir.Write("notes.html", "a page, no output of ours");
  auto jobs = Plan("--beside", {{doc, "a.pfs", true},
                                {earlier, "a.html", true},
                                {letter, "notes.doc", true},
                                {page, "notes.html", true}});
  std::vector<std::string> outputs;
  for (const Job& job : jobs) outputs.push_back(job.input.path + " -> " + job.output);
  EXPECT_EQ(outputs,
            (std::vector<std::string>{doc + " -> " + earlier, letter + " -> " + letter + ".html",
                                      page + " -> " + page + ".html"}));
}

TEST(PlanJobs, SeveralInputsNeedADirectory) {
  ScratchDir dir;
  const std::vector<Input> two = {{"a", "a", false}, {"b", "b", false}};
  struct Case {
    std::string output;
    bool refused;
  };
  const Case cases[] = {
      {dir.Write("file", "x"), true},    // an existing file
      {dir.path() + "/all.html", true},  // a new name with a format's extension
      {dir.path() + "/All.TXT", true},
      {dir.path() + "/all.html/", false},     // said to be a folder
      {dir.path() + "/converted", false},     // a new folder
      {dir.path() + "/archive.2024", false},  // an extension of no format
      {dir.path(), false},                    // an existing folder
  };
  for (const Case& c : cases) {
    std::string error;
    Plan(c.output, two, &error);
    EXPECT_EQ(!error.empty(), c.refused) << c.output << ": " << error;
  }
}

TEST(RunPool, DoneComesInOrderWhileWorkSpreadsOverThreads) {
  constexpr std::size_t kCount = 16;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<std::size_t> order;
  RunPool(
      kCount, 4,
      [&](std::size_t i) {
        // Early items take longest, so they finish out of order.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * (kCount - i)));
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      },
      [&](std::size_t i) { order.push_back(i); });
  ASSERT_EQ(order.size(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
  EXPECT_GT(threads.size(), 1u);
}

// One job needs no worker: each item's work and then its done, on this thread.
TEST(RunPool, OneJobRunsOnTheCallingThreadWorkThenDone) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::string> calls;
  RunPool(
      3, 1,
      [&](std::size_t i) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        calls.push_back("work " + std::to_string(i));
      },
      [&](std::size_t i) { calls.push_back("done " + std::to_string(i)); });
  EXPECT_EQ(calls,
            (std::vector<std::string>{"work 0", "done 0", "work 1", "done 1", "work 2", "done 2"}));
}

TEST(ConvertOne, WritesThroughATemporaryFileAndNeverOverTheInput) {
  ScratchDir dir;
  std::string error;
  Options options;
  options.format = FindFormat("text");
  std::string doc = dir.Write("doc.txt", WriteDocument(2, "", "", "\rHello.\r\x0e"));
  std::string before = Slurp(doc);
  std::string other = dir.Write("other.txt", "an input too");

  JobResult same = ConvertOne(Job{{doc, "doc.txt", false}, doc, "", ""}, options);
  EXPECT_FALSE(same.ok());
  EXPECT_NE(same.message.find("it is the input file"), std::string::npos) << same.message;
  EXPECT_EQ(Slurp(doc), before);

  Job overOther{{doc, "doc.txt", false}, other, "", other};
  JobResult refusedOver = ConvertOne(overOther, options);
  EXPECT_FALSE(refusedOver.ok());
  EXPECT_EQ(refusedOver.message,
            doc + ": cannot write " + other + ": it is the input file " + other);
  EXPECT_EQ(Slurp(other), "an input too");

  std::string target = dir.path() + "/out/doc.text";
  JobResult ok = ConvertOne(Job{{doc, "doc.txt", false}, target, "", ""}, options);
  ASSERT_TRUE(ok.ok()) << ok.message;
  EXPECT_EQ(Slurp(target), "Hello.\n");

  std::string junk = dir.Write("junk", "not a document");
  JobResult refused =
      ConvertOne(Job{{junk, "junk", false}, dir.path() + "/junk.txt", "", ""}, options);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.message, junk + ": not a PFS document");
  // Nothing is left behind: neither the output nor a temporary file.
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 4u);  // doc.txt, other.txt, junk, out/
}

}  // namespace
}  // namespace pfsconv

namespace pfsconv {
namespace {

// What becomes of a document, a file that is none, and an output that is
// there already, by where the file came from and what the options ask.
TEST(ConvertOne, SkipsFilesFoundInFoldersAndLeavesOutputsThatAreThere) {
  ScratchDir dir;
  std::string error;
  const std::string doc = dir.Write("doc.pfs", WriteDocument(2, "", "", "\rHello.\r\x0e"));
  const std::string cut = dir.Write("cut.pfs", WriteDocument(2, "", "", "\rHello, and"));
  const std::string junk = dir.Write("junk", "not a document");
  const std::string there = dir.Write("there.txt", "kept");
  struct Case {
    std::string input;
    bool walked;
    std::string output;
    bool named, strict, overwrite, skipExisting;
    Outcome outcome;
    std::string message;
  };
  const std::string fresh = dir.path() + "/fresh.txt";
  const Case cases[] = {
      {junk, true, fresh, false, false, false, false, Outcome::SkippedNotPfs,
       junk + ": skipped: not a PFS document"},
      {junk, true, fresh, false, true, false, false, Outcome::Failed,
       junk + ": not a PFS document"},
      {junk, false, fresh, false, false, false, false, Outcome::Failed,
       junk + ": not a PFS document"},
      {doc, false, there, false, false, false, false, Outcome::Failed,
       doc + ": " + there +
           " is there already; give --overwrite to replace it, or --skip-existing"},
      {doc, false, there, false, false, false, true, Outcome::SkippedExisting,
       doc + ": skipped: " + there + " is there already"},
      {cut, false, fresh, false, false, false, false, Outcome::ConvertedWithWarnings,
       cut + ": warning: the file ends before the document-end mark; the output holds what could "
             "be read"},
  };
  for (const Case& c : cases) {
    Options options;
    options.format = FindFormat("text");
    options.strict = c.strict;
    options.overwrite = c.overwrite;
    options.skipExisting = c.skipExisting;
    JobResult result =
        ConvertOne(Job{{c.input, "x", c.walked}, c.output, "", "", c.named}, options);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.message, c.message);
    std::filesystem::remove(fresh);
  }
  EXPECT_EQ(Slurp(there), "kept");
  // Asked to, or named by -o FILE, it is replaced.
  for (bool named : {false, true}) {
    Options options;
    options.format = FindFormat("text");
    options.overwrite = !named;
    JobResult result = ConvertOne(Job{{doc, "x", false}, there, "", "", named}, options);
    EXPECT_EQ(result.outcome, Outcome::Converted) << result.message;
    EXPECT_EQ(Slurp(there), "Hello.\n");
    dir.Write("there.txt", "kept");
  }
}

}  // namespace
}  // namespace pfsconv
