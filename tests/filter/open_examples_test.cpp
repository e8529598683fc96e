// The example documents open as their layout and convert to the end with
// their header, footer, page mark and joined paragraphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "interface/proc_record.h"
#include "kit/document_builder.h"

namespace {

struct ExampleCase {
  const char* file;
  int layout;
  int generation;
  const char* sentence;  // a sentence that spans a wrapped line end
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.file; }

const char kLetter[] =
    "Thank you for your letter of the ninth and for the kind words about the shortbread we "
    "sent for the church fete.";
const char kMemo[] =
    "Each of you will receive a bundle of packing crates and a sheet of coloured labels.";

ByteVec ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(in), {});
}

// The body text as the host received it: characters, a line per paragraph break.
std::string PlainText(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) {
    int ch = 0;
    if (std::sscanf(call.c_str(), "OutChar(%d)", &ch) == 1) text += static_cast<char>(ch);
    if (call == "OutBreak(1,0)") text += '\n';
  }
  return text;
}

class Example : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(Example, OpensAndConvertsToTheEnd) {
  const ExampleCase& c = GetParam();
  ByteVec bytes = ReadFile(std::string(PFS_EXAMPLES_DIR) + "/" + c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  OpenedDocument doc(bytes, VW_TYPE_WRITE_A);
  ASSERT_EQ(doc.result, 0);
  EXPECT_EQ(doc.proc()->layoutCode, c.layout);
  EXPECT_EQ(doc.proc()->generation, c.generation);
  // Layout 5 keeps no tab ruler in its header.
  EXPECT_EQ(doc.proc()->tabCount > 0, c.layout != 5);
  ASSERT_GT(ReadAll(doc.host), 0);

  const auto& calls = doc.host.calls;
  auto has = [&calls](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  EXPECT_TRUE(has("OutRegion(1,3)")) << "header";
  EXPECT_TRUE(has("OutRegion(2,3)")) << "footer";
  EXPECT_TRUE(has("OutMark(4,0)")) << "new page";
  EXPECT_TRUE(has("OutAttr(2,1)")) << "bold";
  EXPECT_TRUE(has("OutAttr(4,1)")) << "underline";
  EXPECT_NE(PlainText(calls).find(std::string(c.sentence) + " "), std::string::npos)
      << PlainText(calls);
}

// A host that hands over a few bytes per read, as a pipe may, gives the
// filter short blocks: the open and the whole conversion come out the same.
TEST_P(Example, ShortHostReadsChangeNothing) {
  const ExampleCase& c = GetParam();
  ByteVec bytes = ReadFile(std::string(PFS_EXAMPLES_DIR) + "/" + c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  OpenedDocument whole(bytes, VW_TYPE_WRITE_A);
  ASSERT_EQ(whole.result, 0);
  ASSERT_GT(ReadAll(whole.host), 0);

  for (std::uint32_t limit : {1u, 13u, 1000u}) {
    SCOPED_TRACE("at most " + std::to_string(limit) + " bytes a read");
    MemoryFile file(bytes);
    file.readLimit = limit;
    RecordingHost host;
    host.Attach(file);
    FileIdInfo info{};
    ASSERT_EQ(VwStreamOpen(host.buffer(), VW_TYPE_WRITE_A, nullptr, &info, host.proc()), 0);
    std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> block{};
    VwGetData(block.data(), host.proc());
    ByteVec fresh = bytes;
    OpenedDocument reference(fresh, VW_TYPE_WRITE_A);
    EXPECT_TRUE(SameSaveBlock(block, reference.SaveBlock()));
    ASSERT_GT(ReadAll(host), 0);
    EXPECT_EQ(host.calls, whole.host.calls);
  }
}

INSTANTIATE_TEST_SUITE_P(Open, Example,
                         ::testing::Values(ExampleCase{"write-a.pfs", 1, 2, kLetter},
                                           ExampleCase{"write-b.pfs", 2, 2, kMemo},
                                           ExampleCase{"writing-assistant.pfs", 3, 2, kLetter},
                                           ExampleCase{"prowrite-1.pfs", 4, 2, kMemo},
                                           ExampleCase{"prowrite-2.pfs", 5, 2, kLetter},
                                           ExampleCase{"firstchoice-2.pfs", 6, 2, kLetter},
                                           ExampleCase{"firstchoice-3.pfs", 6, 3, kMemo}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
