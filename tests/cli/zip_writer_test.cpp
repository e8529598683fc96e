#include "formats/zip_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

// Members that come whole, empty, in small pieces, in pieces around the
// deflate chunk and in one large piece, some with bytes put before them at
// the end, must read back as they went in, in their order, through a reader
// that checks the archive's consistency.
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
  };
  std::vector<ZipMember> members;
  for (const Case& c : cases) {
    if (c.pieces.empty()) {
      members.emplace_back(c.name, c.data, c.stored).Prepend(c.head);
      continue;
    }
    ZipMember& member = members.emplace_back(c.name, c.stored);
    std::size_t at = 0;
    for (std::size_t piece : c.pieces) {
      member.Append(std::string_view(c.data).substr(at, piece));
      at = std::min(c.data.size(), at + piece);
    }
    member.Prepend(c.head);
    member.Close();
  }
  std::vector<ZipMember*> order;
  for (std::size_t i = 0; i < members.size(); ++i) {
    std::string back;
    members[i].Read([&back](std::string_view bytes) { back += bytes; });
    EXPECT_TRUE(back == cases[i].head + cases[i].data) << cases[i].name << " reads back otherwise";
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
}

// A large member is deflated beside its writer: one moved while that goes
// on still reads back whole, and one dropped unfinished ends cleanly.
TEST(ZipWriter, AMemberMovedOrDroppedWhileDeflating) {
  const std::string text = Lines(2 << 20);
  std::vector<ZipMember> members;
  members.emplace_back("moved.xml");
  members.emplace_back("dropped.xml");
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
