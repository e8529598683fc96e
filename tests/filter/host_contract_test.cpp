// What a host gets when it goes on calling after the document end, and the
// releases: reads past the end only repeat the document-end break, and each
// release gives back its block once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/call_table.h"
#include "kit/document_builder.h"
#include "kit/memory_file.h"
#include "kit/recording_host.h"
#include "pfsfilter.h"

namespace {

const std::vector<std::string> kEndOnly = {"OutBreak(2,0)"};

struct EndCase {
  const char* name;
  DocumentSpec spec;
};

DocumentSpec WithBody(DocumentSpec d, ByteVec body) {
  d.body = std::move(body);
  return d;
}

// Each layout family ended by its end code with more text after it, and
// ended by the end of the data. "ZZ" must never reach the host.
std::vector<EndCase> EndCases() {
  const ByteVec lineEnd = Raw({13});
  const ByteVec end = Raw({14});
  return {
      {"layout 1, end code", WithBody(Layout(1), Cat({lineEnd, Bytes("AB"), end, Bytes("ZZ")}))},
      {"layout 3, end code", WithBody(Layout(3), Cat({lineEnd, Bytes("AB"), end, Bytes("ZZ")}))},
      {"layout 1, end of data", WithBody(Layout(1), Cat({lineEnd, Bytes("AB")}))},
      {"layout 4, end code",
       WithBody(Layout(4), Cat({Raw({1}), Bytes("AB"), Raw({1}), end, Raw({1}), Bytes("ZZ")}))},
      {"layout 5, end of data", WithBody(Layout(5), Cat({Raw({1}), Bytes("AB")}))},
      {"layout 6 generation 2, end code",
       WithBody(Layout6('2'), Cat({Bytes("AB"), Raw({13, 14}), Bytes("ZZ"), lineEnd}))},
      {"layout 6 generation 2, end of data", WithBody(Layout6('2'), Bytes("AB"))},
      {"layout 6 generation 3, end code",
       WithBody(Layout6('3'),
                Cat({Raw({0x50, 1}), Bytes("AB"), Raw({13, 14, 0x50, 1}), Bytes("ZZ"), lineEnd}))},
      {"layout 6 generation 3, end of data",
       WithBody(Layout6('3'), Cat({Raw({0x50, 1}), Bytes("AB")}))},
  };
}

bool SendsZ(const std::vector<std::string>& calls) {
  for (const std::string& c : calls) {
    if (c == "OutChar(90)") return true;
  }
  return false;
}

TEST(HostContract, ReadsAfterTheEndOnlyRepeatTheDocumentEnd) {
  for (const EndCase& c : EndCases()) {
    SCOPED_TRACE(c.name);
    OpenedDocument doc(c.spec);
    ASSERT_EQ(doc.result, 0);
    ASSERT_EQ(ReadAll(doc.host, 1), 1);
    const std::vector<std::string> text = From(doc.host.calls, "OutChar(65)");
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[1], "OutChar(66)");
    EXPECT_FALSE(SendsZ(doc.host.calls));
    for (int again = 0; again < 3; ++again) {
      doc.host.Clear();
      EXPECT_EQ(VwStreamRead(doc.host.buffer(), doc.proc()), 0);
      EXPECT_EQ(doc.host.calls, kEndOnly) << "read " << again + 2;
    }
  }
}

// The end travels with the SaveBlock: a block saved before the end reads the
// text again, one saved after it stays at the end, and a new open starts over.
TEST(HostContract, SavedBlocksAndReopenKnowWhetherTheDocumentEnded) {
  for (const EndCase& c : EndCases()) {
    SCOPED_TRACE(c.name);
    OpenedDocument doc(c.spec);
    ASSERT_EQ(doc.result, 0);
    VwStreamTell(doc.host.buffer(), doc.proc());
    const auto atStart = doc.SaveBlock();
    ReadAll(doc.host, 1);
    const std::vector<std::string> whole = doc.host.calls;
    VwStreamTell(doc.host.buffer(), doc.proc());
    const auto atEnd = doc.SaveBlock();

    VwSetData(atStart.data(), doc.proc());
    ASSERT_EQ(VwStreamSeek(doc.host.buffer(), doc.proc()), 0);
    doc.host.Clear();
    ReadAll(doc.host, 1);
    EXPECT_EQ(doc.host.calls, whole) << "resumed from the start";

    OpenedDocument later(c.spec);
    VwSetData(atEnd.data(), later.proc());
    ASSERT_EQ(VwStreamSeek(later.host.buffer(), later.proc()), 0);
    later.host.Clear();
    VwStreamRead(later.host.buffer(), later.proc());
    EXPECT_EQ(later.host.calls, kEndOnly) << "resumed at the end";

    FileIdInfo info{};
    ASSERT_EQ(VwStreamOpen(later.host.buffer(), TypeIdFor(c.spec), nullptr, &info, later.proc()),
              0);
    later.host.Clear();
    ReadAll(later.host, 1);
    EXPECT_EQ(later.host.calls, whole) << "opened again";
  }
}

// Each release gives back what its set-up took, once; null is released as
// nothing (the sanitizer build sees a leak or a double free).
TEST(HostContract, ReleasesGiveBackTheirBlocksOnce) {
  MemoryFile file;
  ProcRecord* proc = VwAllocProc();
  ASSERT_NE(proc, nullptr);
  FileBuffer* fb = nullptr;
  VwLocalUp(file.host(), &fb, proc);
  ASSERT_NE(fb, nullptr);

  HostFile* back = nullptr;
  EXPECT_EQ(VwLocalDown(fb, &back), file.host());
  EXPECT_EQ(back, file.host());
  EXPECT_EQ(VwLocalDown(nullptr, &back), nullptr);
  EXPECT_EQ(back, nullptr);

  VwFreeProc(proc);
  VwFreeProc(nullptr);
}

}  // namespace
