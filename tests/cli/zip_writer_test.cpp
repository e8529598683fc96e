#include "formats/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sample_documents.h"
#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

// Text that deflates but not to nothing: numbered lines.
std::string Lines(std::size_t bytes) {
  std::string text;
  for (unsigned i = 0; text.size() < bytes; ++i) text += "line " + std::to_string(i * 7919) + "\n";
  text.resize(bytes);
  return text;
}

// Where an archive's deflated bytes wait: in memory without a scratch, in
// a scratch's memory and then its file, all in the file with deflate on
// threads, and in memory where no scratch file can be made.
struct Keeping {
  const char* name;
  bool scratch;
  bool threads;
  std::uint64_t inMemory;
  const char* folder;  // TMPDIR; null: as it is
  bool inFile;         // whether the file takes bytes
};
constexpr Keeping kKeepings[] = {
    {"memory", false, false, 0, nullptr, false},
    {"memory, then the file", true, false, 1 << 20, nullptr, true},
    {"the file, on threads", true, true, 0, nullptr, true},
    {"no scratch folder", true, true, 0, "/nonexistent/scratch", false},
};

// Members that come whole, empty, in small pieces, in pieces around the
// deflate chunk and in one large piece, some with bytes put before them at
// the end, must read back as they went in, in their order, through a reader
// that checks the archive's consistency; and the archive's bytes are the
// same wherever the deflated bytes waited.
TEST(ZipWriter, MembersReadBackAsTheyCameInAnyPieces) {
  const std::string large = Lines(1 << 20);
  struct Case {
    const char* name;
    bool stored;
    std::string data;
    std::vector<std::size_t> pieces;  // sizes appended one after another; none: whole
    std::string head = {};            // prepended once the rest is in
  } cases[] = {
      {"mimetype", true, "application/x-test", {}},
      {"empty.xml", false, "", {}},
      {"small.xml", false, "<a>&amp;</a>", {1, 2, 3, 100}},
      {"around.xml", false, Lines(300000), {65535, 1, 65536, 3, 200000}},
      {"large.xml", false, large, {}},
      {"stored.bin", true, Lines(100000), {7, 70000, 29993}},
      {"headed.xml", false, Lines(300000), {65535, 1, 65536, 3, 200000}, Lines(70000)},
      {"headed-whole.xml", false, large, {}, "<?xml?>"},
      {"head-only.xml", false, "", {1}, Lines(1000)},
      {"large-pieces.xml",
       false,
       Lines(3 << 20),
       {1 << 20, 1, 1 << 20, (1 << 20) - 1},
       Lines(400000)},
  };
  std::string first;  // the archive of the first way of keeping
  for (const Keeping& k : kKeepings) {
    SCOPED_TRACE(k.name);
    std::optional<testing::ScratchFolderIs> folder;
    if (k.folder != nullptr) folder.emplace(k.folder);
    ZipScratch scratch(k.threads, k.inMemory);
    std::vector<ZipMember> members;
    for (const Case& c : cases) {
      const bool kept = k.scratch && !c.stored;
      if (c.pieces.empty() && !kept) {
        members.emplace_back(c.name, c.data, c.stored).Prepend(c.head);
        continue;
      }
      ZipMember& member =
          kept ? members.emplace_back(c.name, scratch) : members.emplace_back(c.name, c.stored);
      const std::vector<std::size_t> pieces =
          c.pieces.empty() ? std::vector<std::size_t>{c.data.size()} : c.pieces;
      std::size_t at = 0;
      for (std::size_t piece : pieces) {
        member.Append(std::string_view(c.data).substr(at, piece));
        at = std::min(c.data.size(), at + piece);
      }
      member.Prepend(c.head);
      member.Close();
    }
    EXPECT_EQ(scratch.inFile() > 0, k.inFile) << scratch.inFile() << " bytes in the file";
    std::vector<ZipMember*> order;
    for (std::size_t i = 0; i < members.size(); ++i) {
      std::string back, error;
      EXPECT_TRUE(members[i].Read([&back](std::string_view bytes) { back += bytes; }, error))
          << error;
      EXPECT_TRUE(back == cases[i].head + cases[i].data)
          << cases[i].name << " reads back otherwise";
      order.push_back(&members[i]);
    }
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(WriteZip(order, out, error)) << error;
    ExpectMimetypeFirst(out.str(), "application/x-test");
    std::size_t given = 0;
    for (const Case& c : cases) given += c.head.size() + c.data.size();
    EXPECT_LT(out.str().size(), given / 2) << "not compressed";
    std::vector<ZipEntry> entries = ReadZip(out.str());
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].name, cases[i].name);
      EXPECT_EQ(entries[i].stored, cases[i].stored) << cases[i].name;
      EXPECT_TRUE(entries[i].data == cases[i].head + cases[i].data) << cases[i].name << " differs";
    }
    if (first.empty()) first = out.str();
    EXPECT_TRUE(out.str() == first) << "the archive differs from the one kept in memory";
  }
}

// Members closed by a ZipCloser, with threads and without, and read back in
// order a few at a time: the bytes that went in, in the same order; the
// closer, dropped with members still waiting, closes them first.
TEST(ZipWriter, MembersClosedAndReadInOrderBesideTheWriter) {
  for (bool threads : {true, false}) {
    // All in the scratch file, which the threads share.
    ZipScratch scratch(threads, 0);
    std::deque<ZipMember> members;
    std::string expected;
    {
      ZipCloser closer(threads);
      for (int i = 0; i < 40; ++i) {
        // Small ones, which are read a group at a time, and every seventh
        // past two deflate chunks and a group, which is read alone.
        const std::string text = Lines(i % 7 == 0 ? 300000 : 100 + 997 * i);
        ZipMember& member = members.emplace_back("s" + std::to_string(i) + ".xml", scratch);
        member.Append(text);
        member.Prepend("<head " + std::to_string(i) + ">");
        expected += "<head " + std::to_string(i) + ">" + text;
        closer.Close(member);
      }
    }
    std::vector<const ZipMember*> order;
    for (const ZipMember& member : members) order.push_back(&member);
    std::string back;
    std::string error;
    EXPECT_TRUE(ReadInOrder(
        order, threads, [&back](std::string_view bytes) { back += bytes; }, error))
        << error;
    EXPECT_TRUE(back == expected) << "threads " << threads;
    for (const ZipMember& member : members) EXPECT_FALSE(member.failed());
  }
}

// A large member is deflated beside its writer: one moved while that goes
// on still reads back whole, and one dropped unfinished ends cleanly.
TEST(ZipWriter, AMemberMovedOrDroppedWhileDeflating) {
  const std::string text = Lines(2 << 20);
  ZipScratch scratch(true, 0);
  std::vector<ZipMember> members;
  members.emplace_back("moved.xml", scratch);
  members.emplace_back("dropped.xml", scratch);
  for (std::size_t at = 0; at < text.size(); at += 100000) {
    for (ZipMember& member : members) member.Append(std::string_view(text).substr(at, 100000));
  }
  ZipMember moved(std::move(members[0]));
  members.clear();  // the other one, never closed
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(WriteZip({&moved}, out, error)) << error;
  std::vector<ZipEntry> entries = ReadZip(out.str());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].data == text) << "differs";
}

std::uint64_t Get(const std::string& bytes, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return v;
}

// For each local header in turn: whether it carries zip64's sizes.
std::vector<bool> LocalZip64(const std::string& bytes) {
  std::vector<bool> zip64;
  for (std::size_t at = 0; Get(bytes, at, 4) == 0x04034b50;) {
    const std::size_t name = Get(bytes, at + 26, 2), extra = Get(bytes, at + 28, 2);
    std::uint64_t packed = Get(bytes, at + 18, 4);
    const bool has = extra >= 20 && Get(bytes, at + 30 + name, 2) == 1;
    if (has) packed = Get(bytes, at + 30 + name + 12, 8);
    if (has) {
      EXPECT_EQ(Get(bytes, at + 4, 2), 45u) << "version needed at " << at;
    }
    zip64.push_back(has);
    at += 30 + name + extra + packed;
  }
  return zip64;
}

// What a command prints on its standard output, and its exit status.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::pair<int, std::string> result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "cannot run " + command};
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.second.append(buffer, n);
  }
  result.first = ::pclose(pipe);
  return result;
}

// The limits of a zip archive without extensions, lowered so that small
// archives reach them, put the values that outgrow their fields in zip64
// records, as past 4 GiB or 65535 members, and only those: libzip checking
// the headers' consistency, unzip and Python's zipfile each read every
// member back whole, with its size.
TEST(ZipWriter, ValuesPastTheLimitsGoInZip64Records) {
  // two.xml deflates to almost nothing: past the limit in size, not packed.
  const std::string one = Lines(250000), two = std::string(300000, ' '), three = Lines(250001);
  const auto members = [&] {
    std::vector<ZipMember> m;
    m.emplace_back("mimetype", std::string_view("application/x-test"), true);
    m.emplace_back("one.bin", one, true);
    m.emplace_back("two.xml", two);
    m.emplace_back("three.bin", three, true);
    m.emplace_back("last.xml", std::string_view("<a/>"));
    return m;
  };
  struct Case {
    const char* name;
    ZipLimits limits;
    std::vector<bool> local64;  // each member's local header: zip64 sizes
    bool end64;                 // zip64's end of the central directory
  } cases[] = {
      {"within the limits", {}, {false, false, false, false, false}, false},
      // Every member under the size, the last two past it in offset.
      {"offsets", {400000, 0xffff}, {false, false, false, false, false}, true},
      {"sizes", {100000, 0xffff}, {false, true, true, true, false}, true},
      {"count", {0xffffffff, 5}, {false, false, false, false, false}, true},
      {"every value", {1, 1}, {true, true, true, true, true}, true},
  };
  testing::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ZipMember> m = members();
    std::vector<ZipMember*> order;
    for (ZipMember& member : m) order.push_back(&member);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(WriteZip(order, out, error, c.limits)) << error;
    const std::string bytes = out.str();
    ExpectMimetypeFirst(bytes, "application/x-test");
    EXPECT_EQ(LocalZip64(bytes), c.local64);
    EXPECT_EQ(bytes.find(std::string("PK\6\6", 4)) != std::string::npos, c.end64);

    std::vector<ZipEntry> entries = ReadZip(bytes);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries[1].data == one && entries[2].data == two && entries[3].data == three);
    EXPECT_EQ(entries[4].data, "<a/>");

    const std::string file = dir.Write(std::string(c.name) + ".zip", bytes);
    const auto [unzip, tested] = RunCommand("unzip -t '" + file + "' 2>&1");
    EXPECT_EQ(unzip, 0) << tested;
    EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
    const auto [python, listed] = RunCommand(
        "python3 -c 'import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "print(*(f\"{i.filename} {i.file_size}\" for i in z.infolist()))' '" +
        file + "' 2>&1");
    EXPECT_EQ(python, 0) << listed;
    EXPECT_EQ(listed, "mimetype 18 one.bin 250000 two.xml 300000 three.bin 250001 last.xml 4\n");
  }
}

TEST(ZipWriter, AFailingOutputIsReported) {
  ZipMember member("a.xml", "<a/>");
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  std::string error;
  EXPECT_FALSE(WriteZip({&member}, out, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace pfsconv::sinktest
