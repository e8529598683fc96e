// Recognition of the six layouts, refusal, and the FileIdInfo the host gets.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "input/file_buffer.h"
#include "interface/file_buffer_memory.h"
#include "interface/proc_record.h"
#include "kit/document_builder.h"

namespace {

// Opens files that differ in signature, generation character or size, and checks the result, the
// layout and generation in the ProcRecord and the name in the FileIdInfo. Each IdentifyCase holds
// a function that builds its file when the test runs. Later tests open a second file on a record
// already in use, to see what a refusal clears and what a new open keeps. Where a test creates its
// own FileBuffer, the record holds a pointer to it, so the buffer is released after the last read.
struct IdentifyCase {
  const char* name;
  std::function<ByteVec()> file;
  std::int16_t result;
  int layout;
  int generation;
};

void PrintTo(const IdentifyCase& c, std::ostream* os) { *os << c.name; }

// Everything but the signature and version comes from a layout-1 file, so those bytes alone decide
// the outcome.
ByteVec WithSignature(const char* signature, char version) {
  DocumentSpec d = Layout(1);
  d.signature = signature;
  d.version = version;
  return Build(d);
}

// The file is taken by value, so the cut is made on the caller's copy or temporary. The size given
// is also the offset of the first missing byte: 17 removes the last signature byte of layout 6, 18
// just the generation character after it.
ByteVec Truncated(ByteVec file, std::size_t size) {
  file.resize(size);
  return file;
}

// Layouts 1 to 5 have six signature bytes at 641 and a version character at 649; layout 6 has nine
// at 9 and its generation character at 18. A refusal gives -1 and layout 0, but the generation is
// still set: 3 for the character '3' and 2 for anything else, a missing byte included.
const IdentifyCase kIdentifyCases[] = {
    {"layout1", [] { return Build(Layout(1)); }, 0, 1, 2},
    {"layout2", [] { return Build(Layout(2)); }, 0, 2, 2},
    {"layout3", [] { return Build(Layout(3)); }, 0, 3, 2},
    {"layout4", [] { return Build(Layout(4)); }, 0, 4, 2},
    {"layout5", [] { return Build(Layout(5)); }, 0, 5, 2},
    {"type2_version1", [] { return WithSignature("TYPE 2", '1'); }, 0, 1, 2},
    {"type2_version2", [] { return WithSignature("TYPE 2", '2'); }, 0, 2, 2},
    {"wrdpc_version3", [] { return WithSignature("WRD PC", '3'); }, -1, 0, 2},
    {"type2_version0", [] { return WithSignature("TYPE 2", '0'); }, -1, 0, 2},
    // The version character belongs to the two signatures above only.
    {"type3_any_version", [] { return WithSignature("TYPE 3", 'x'); }, 0, 4, 2},
    {"ibm_without_three_spaces", [] { return WithSignature("IBM  X", '1'); }, -1, 0, 2},
    {"ibm_lower_case", [] { return WithSignature("ibm   ", '1'); }, -1, 0, 2},
    {"type5", [] { return WithSignature("TYPE 5", '1'); }, -1, 0, 2},
    {"signature_one_byte_late",
     [] {
       // The signature is compared at its fixed offset and not searched for, so a valid one
       // starting at 642 does not count.
       ByteVec f = WithSignature("      ", '1');
       Patch(f, 642, Bytes("TYPE 3"));
       return f;
     },
     -1, 0, 2},
    {"zeros", [] { return ByteVec(4096, 0); }, -1, 0, 2},
    {"empty", [] { return ByteVec{}; }, -1, 0, 2},
    {"layout6_gen3", [] { return Build(Layout6('3')); }, 0, 6, 3},
    {"layout6_gen2", [] { return Build(Layout6('2')); }, 0, 6, 2},
    {"layout6_gen1_char", [] { return Build(Layout6('1')); }, 0, 6, 2},
    {"layout6_wins_over_641",
     [] {
       // This file has both signatures, and the one at 9 decides.
       ByteVec f = Build(Layout6('3'));
       Patch(f, 641, Bytes("TYPE 3"));
       return f;
     },
     0, 6, 3},
    {"layout6_signature_lower_case",
     [] {
       // The comparison is case-sensitive. The '3' at 18 is untouched, so the refused file still
       // reports generation 3.
       ByteVec f = Build(Layout6('3'));
       Patch(f, 9, Bytes("gerbildoc"));
       return f;
     },
     -1, 0, 3},
    // The generation character is taken from every file, whatever its layout.
    {"layout1_with_3_at_18",
     [] {
       ByteVec f = Build(Layout(1));
       Patch(f, 18, Bytes("3"));
       return f;
     },
     0, 1, 3},
    // Missing bytes compare as 255: a signature cut short never matches.
    {"layout6_cut_inside_signature", [] { return Truncated(Build(Layout6('3')), 17); }, -1, 0, 2},
    {"layout6_cut_before_generation", [] { return Truncated(Build(Layout6('3')), 18); }, 0, 6, 2},
    {"layout1_cut_before_version", [] { return Truncated(Build(Layout(1)), 649); }, -1, 0, 2},
    {"layout1_cut_after_version", [] { return Truncated(Build(Layout(1)), 650); }, 0, 1, 2},
    {"layout3_cut_inside_signature", [] { return Truncated(Build(Layout(3)), 646); }, -1, 0, 2},
};

class Identify : public ::testing::TestWithParam<IdentifyCase> {};

TEST_P(Identify, RecognisesOrRefuses) {
  const IdentifyCase& c = GetParam();
  // All cases use the same type id, which shows that the layout comes from the file's bytes and
  // not from what the host asked for.
  OpenedDocument doc(c.file(), VW_TYPE_WRITE_A);
  EXPECT_EQ(doc.result, c.result);
  EXPECT_EQ(doc.proc()->layoutCode, c.layout);
  EXPECT_EQ(doc.proc()->generation, c.generation);
}

INSTANTIATE_TEST_SUITE_P(Open, Identify, ::testing::ValuesIn(kIdentifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused file leaves a cleared record that holds only what the open set
// before identification, and a read on it converts nothing.
TEST(OpenRefused, LeavesOnlyBufferFirstLineHeightAndGeneration) {
  // The first open fills the record with a tab stop, a header line and a layout, so values left
  // over from it would show up after the second.
  DocumentSpec d = Layout(2);
  d.tabs = {LeftTab(20)};
  d.header1 = "Title";
  OpenedDocument doc(d);
  ASSERT_EQ(doc.result, 0);

  ByteVec refused = WithSignature("WRD PC", '9');
  Patch(refused, 18, Bytes("3"));
  MemoryFile other(refused);
  FileBuffer* fb = CreateFileBuffer(other.host());
  FileIdInfo info{};
  EXPECT_EQ(VwStreamOpen(fb, VW_TYPE_PRO_WRITE_2, nullptr, &info, doc.proc()), -1);

  // Margins, tabs and region flags are back to their cleared state. The first line and character
  // height are set before the signature is looked at and so outlive the refusal.
  SaveBlockImage expected;
  expected.firstLine = 1;
  expected.charHeight = 24;
  EXPECT_TRUE(SameSaveBlock(doc.SaveBlock(), expected.Bytes()));
  ProcRecord* p = doc.proc();
  EXPECT_EQ(p->layoutCode, 0);
  EXPECT_EQ(p->generation, 3);
  // The record now points to the second buffer even though the open failed.
  EXPECT_EQ(p->fileBuffer, fb);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p->regionOffset[i], 0u);
    EXPECT_EQ(p->regionLength[i], 0);
  }
  EXPECT_EQ(p->headerAlign, 0);
  EXPECT_STREQ(info.typeName, "Professional Write 2");

  doc.host.Clear();
  VwStreamRead(fb, doc.proc());
  // With no layout the read sends just the empty pair of tab calls and no text.
  EXPECT_EQ(doc.host.calls, (std::vector<std::string>{"OutTabsBegin()", "OutTabsEnd()"}));
  ReleaseFileBuffer(fb);
}

// Reopening on the same record keeps the routines and the host words.
TEST(OpenAgain, KeepsRoutinesAndHostWords) {
  // The record goes from layout 1 to layout 6, so the second open has to replace the header data
  // while keeping what the host put in at the start.
  OpenedDocument doc(Layout(1));
  ASSERT_EQ(doc.result, 0);
  DocumentSpec second = Layout6('3');
  second.body = Bytes("Hi");
  MemoryFile other(Build(second));
  FileBuffer* fb = CreateFileBuffer(other.host());
  ASSERT_EQ(VwStreamOpen(fb, VW_TYPE_FIRST_CHOICE_3, nullptr, nullptr, doc.proc()), 0);
  EXPECT_EQ(doc.proc()->layoutCode, 6);
  doc.host.Clear();
  VwStreamRead(fb, doc.proc());
  // Without this check the loop below would pass on an empty list.
  EXPECT_FALSE(doc.host.calls.empty());
  for (const std::string& call : doc.host.calls) {
    EXPECT_EQ(call.find("WrongUserWord"), std::string::npos) << call;
  }
  ReleaseFileBuffer(fb);
}

struct IdCase {
  std::int16_t id;
  const char* name;
};

class FileIdName : public ::testing::TestWithParam<IdCase> {};

// The name follows the host's id, not the file; unknown ids get the last row.
TEST_P(FileIdName, FollowsTheHostsId) {
  const IdCase& c = GetParam();
  // The empty file is refused, yet its FileIdInfo is filled in like the others, so the result is
  // not checked here.
  for (const ByteVec& file : {Build(Layout(3)), Build(Layout6('2')), ByteVec{}}) {
    OpenedDocument doc(file, c.id);
    EXPECT_EQ(doc.info.recordKind, 120);
    EXPECT_EQ(doc.info.version, 1);
    EXPECT_STREQ(doc.info.typeName, c.name);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Open, FileIdName,
    ::testing::Values(IdCase{1012, "PFS: WRITE A"}, IdCase{1013, "PFS: WRITE B"},
                      IdCase{1014, "Professional Write 1"}, IdCase{1015, "Professional Write 2"},
                      IdCase{1016, "IBM Writing Assistant"}, IdCase{1017, "PFS: First Choice 2.0"},
                      IdCase{1058, "PFS: First Choice 3.0"}, IdCase{0, "PFS: First Choice 3.0"},
                      IdCase{999, "PFS: First Choice 3.0"}, IdCase{1011, "PFS: First Choice 3.0"},
                      IdCase{-1, "PFS: First Choice 3.0"}));

TEST(FileIdInfoRecord, LongestNameFillsTheRecordWithItsZeroByte) {
  FileIdInfo info;
  // The record is filled with non-zero bytes first, so the zero after the name has to be written
  // by the open.
  std::memset(&info, 0xAA, sizeof info);
  MemoryFile file(Build(Layout(1)));
  FileBuffer* fb = CreateFileBuffer(file.host());
  ProcRecord* proc = VwAllocProc();
  EXPECT_EQ(VwStreamOpen(fb, VW_TYPE_FIRST_CHOICE_2, nullptr, &info, proc), 0);
  // The name has 21 characters; comparing 22 bytes takes in its closing zero.
  EXPECT_EQ(std::memcmp(info.typeName, "PFS: First Choice 2.0", 22), 0);
  // Without a FileIdInfo the open goes on all the same.
  EXPECT_EQ(VwStreamOpen(fb, VW_TYPE_FIRST_CHOICE_2, nullptr, nullptr, proc), 0);
  EXPECT_EQ(proc->layoutCode, 1);
  VwFreeProc(proc);
  ReleaseFileBuffer(fb);
}

// A host whose VwLocalUp got no memory holds a null buffer; the open refuses it.
TEST(OpenNullBuffer, IsRefusedAfterFillingFileIdInfo) {
  ProcRecord* proc = VwAllocProc();
  FileIdInfo info{};
  // The name is filled in before the buffer is looked at, so it is there despite the -1.
  EXPECT_EQ(VwStreamOpen(nullptr, VW_TYPE_WRITE_B, nullptr, &info, proc), -1);
  EXPECT_STREQ(info.typeName, "PFS: WRITE B");
  EXPECT_EQ(proc->layoutCode, 0);
  EXPECT_EQ(proc->fileBuffer, nullptr);
  VwFreeProc(proc);
}

}  // namespace
