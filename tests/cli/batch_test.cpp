#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "driver/convert_one.h"
#include "driver/inputs.h"
#include "driver/plan.h"
#include "driver/pool.h"
#include "formats/format_table.h"
#include "sample_documents.h"

namespace pfsconv {
namespace {

using testing::ScratchDir;
using testing::WriteDocument;

std::vector<Job> Plan(const std::string& output, const std::vector<Input>& inputs,
                      std::string* error = nullptr) {
  Options options;
  options.format = FindFormat("html");
  options.output = output;
  std::vector<Job> jobs;
  std::string why;
  bool ok = PlanJobs(options, inputs, jobs, why);
  if (error != nullptr) *error = ok ? "" : why;
  return jobs;
}

TEST(CollectInputs, WalksFoldersButNotTheOutputsOrALoop) {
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
  ASSERT_TRUE(CollectInputs(options, inputs, error, root + "/out")) << error;
  std::vector<std::string> relative;
  for (const Input& in : inputs) {
    EXPECT_TRUE(in.walked) << in.path;
    EXPECT_EQ(in.error, "") << in.path;
    relative.push_back(in.relative);
  }
  EXPECT_EQ(relative, (std::vector<std::string>{"c.pfs", "link.pfs", "sub/deeper/b.pfs"}));

  // Without an output folder to leave out, its files are inputs like any.
  inputs.clear();
  ASSERT_TRUE(CollectInputs(options, inputs, error)) << error;
  EXPECT_EQ(inputs.size(), 4u);
}

TEST(PlanJobs, WhereEachOutputGoes) {
  Input a{"docs/a.pfs", "a.pfs", false};
  Input b{"other/b", "b", false};
  Input walked{"tree/sub/c.pfs", "sub/c.pfs", true};

  EXPECT_EQ(Plan("", {a})[0].output, "");  // standard output
  EXPECT_EQ(Plan("x.html", {a})[0].output, "x.html");
  auto beside = Plan("", {a, b});
  EXPECT_EQ(beside[0].output, "docs/a.html");
  EXPECT_EQ(beside[1].output, "other/b.html");
  auto into = Plan("out", {a, b});
  EXPECT_EQ(into[0].output, "out/a.html");
  EXPECT_EQ(into[1].output, "out/b.html");
  EXPECT_EQ(Plan("out/", {a})[0].output, "out/a.html");
  EXPECT_EQ(Plan("out", {walked})[0].output, "out/sub/c.html");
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
      {"",
       {{"d/a.pfs", "a.pfs", false}, {"d/a.txt", "a.txt", false}},
       {"d/a.pfs.html", "d/a.txt.html"},
       {"", ""}},
      // The same name from two folders, or a file given twice, still meets.
      {"out",
       {{"x/a.pfs", "a.pfs", false}, {"y/a.pfs", "a.pfs", false}},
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
  for (const std::string& output : {dir.path() + "/out", std::string()}) {
    auto jobs = Plan(output, {{doc, "a.pfs", false}, {page, "page.html", false}});
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].overwrites, page) << "-o '" << output << "'";
    EXPECT_EQ(jobs[1].overwrites, output.empty() ? page : "") << "-o '" << output << "'";
  }
  // An output that is no input is free.
  auto alone = Plan("", {{doc, "a.pfs", false}, {dir.Write("b.pfs", "y"), "b.pfs", false}});
  EXPECT_EQ(alone[0].overwrites, "");
  EXPECT_EQ(alone[1].overwrites, "");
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

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ConvertOne, WritesThroughATemporaryFileAndNeverOverTheInput) {
  ScratchDir dir;
  std::string error;
  auto page = CodePage::Load("CP437", error);
  ASSERT_TRUE(page.has_value());
  Options options;
  options.format = FindFormat("text");
  std::string doc = dir.Write("doc.txt", WriteDocument(2, "", "", "\rHello.\r\x0e"));
  std::string before = Slurp(doc);
  std::string other = dir.Write("other.txt", "an input too");

  JobResult same = ConvertOne(Job{{doc, "doc.txt", false}, doc, "", ""}, options, *page);
  EXPECT_FALSE(same.ok);
  EXPECT_NE(same.message.find("it is the input file"), std::string::npos) << same.message;
  EXPECT_EQ(Slurp(doc), before);

  Job overOther{{doc, "doc.txt", false}, other, "", other};
  JobResult refusedOver = ConvertOne(overOther, options, *page);
  EXPECT_FALSE(refusedOver.ok);
  EXPECT_EQ(refusedOver.message,
            doc + ": cannot write " + other + ": it is the input file " + other);
  EXPECT_EQ(Slurp(other), "an input too");

  std::string target = dir.path() + "/out/doc.text";
  JobResult ok = ConvertOne(Job{{doc, "doc.txt", false}, target, "", ""}, options, *page);
  ASSERT_TRUE(ok.ok) << ok.message;
  EXPECT_EQ(Slurp(target), "Hello.\n");

  std::string junk = dir.Write("junk", "not a document");
  JobResult refused =
      ConvertOne(Job{{junk, "junk", false}, dir.path() + "/junk.txt", "", ""}, options, *page);
  EXPECT_FALSE(refused.ok);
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
