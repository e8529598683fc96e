// The filter when memory runs out: VwAllocProc answers null, VwLocalUp
// stores a null buffer and still resets every routine slot, and no entry
// point reads through the null buffer a host may pass on.
#include <gtest/gtest.h>

#include "allocation/failing_memory.h"
#include "input/file_buffer.h"
#include "interface/noop_routine.h"
#include "interface/output.h"
#include "kit/call_table.h"
#include "kit/document_builder.h"
#include "kit/recording_host.h"

namespace {

class AllocationFailure : public ::testing::Test {
 protected:
  void SetUp() override { Faults() = MemoryFaults{}; }
  void TearDown() override {
    EXPECT_EQ(Faults().liveRecords, 0) << "a record was not released";
    EXPECT_EQ(Faults().liveBuffers, 0) << "a buffer was not released";
  }
};

TEST_F(AllocationFailure, NoRecordIsANullRecord) {
  Faults().failRecord = true;
  ProcRecord* proc = VwAllocProc();
  EXPECT_EQ(proc, nullptr);
  VwFreeProc(proc);
  Faults().failRecord = false;
  proc = VwAllocProc();
  ASSERT_NE(proc, nullptr);
  VwFreeProc(proc);
}

std::int32_t HostChar(std::int32_t, VwHostWord, VwHostWord) { return 0; }

TEST_F(AllocationFailure, NoBufferStoresNullAndStillResetsEverySlot) {
  ProcRecord* proc = VwAllocProc();
  ASSERT_NE(proc, nullptr);
  MemoryFile file(Build(Layout(1)));
  FileBuffer* fb = nullptr;
  VwLocalUp(file.host(), &fb, proc);
  ASSERT_NE(fb, nullptr);
  const auto hostRoutine = FunctionCast<VwSoRoutine>(&HostChar);
  for (int slot = 1; slot <= kSlotCount; ++slot) VwSetSoRtn(slot, hostRoutine, proc);

  Faults().failBuffer = true;
  FileBuffer* second = fb;  // the host's variable still holds the old buffer
  VwLocalUp(file.host(), &second, proc);
  EXPECT_EQ(second, nullptr);
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    EXPECT_EQ(proc->routines[slot - 1], NoOpRoutine(slot)) << "slot " << slot;
  }
  HostFile* back = nullptr;
  EXPECT_EQ(VwLocalDown(fb, &back), file.host());
  VwFreeProc(proc);
}

// A host that goes on with the null buffer it was given: the document is
// refused, nothing is read from the host's file, a read converts nothing, a
// tell keeps the offset, a seek fails and VwLocalDown hands back null.
TEST_F(AllocationFailure, ANullBufferIsNeverReadThrough) {
  Faults().failBuffer = true;
  MemoryFile file(Build(Layout(1)));
  RecordingHost host;
  host.Attach(file);
  ASSERT_NE(host.proc(), nullptr);
  ASSERT_EQ(host.buffer(), nullptr);
  ProcRecord* proc = host.proc();

  FileIdInfo info{};
  EXPECT_EQ(VwStreamOpen(nullptr, VW_TYPE_WRITE_A, nullptr, &info, proc), -1);
  EXPECT_EQ(info.recordKind, 120);
  host.Clear();
  EXPECT_EQ(VwStreamRead(nullptr, proc), 0);
  EXPECT_EQ(host.calls, Calls({"OutTabsBegin()", "OutTabsEnd()"}));
  proc->textOffset = 77;
  EXPECT_EQ(VwStreamTell(nullptr, proc), 0);
  EXPECT_EQ(proc->textOffset, 77u);
  EXPECT_EQ(VwStreamSeek(nullptr, proc), -1);
  EXPECT_EQ(file.reads + file.seeks + file.tells, 0);

  HostFile* back = file.host();
  EXPECT_EQ(VwLocalDown(nullptr, &back), nullptr);
  EXPECT_EQ(back, nullptr);
}

}  // namespace
