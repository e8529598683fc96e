// What a host gets when it goes on calling after a release: a second
// release frees nothing.
#include <gtest/gtest.h>

#include "kit/memory_file.h"
#include "pfsfilter.h"

namespace {

// A host that releases twice, or releases what it never got, frees nothing
// more; the sanitizer build sees any double free.
TEST(HostContract, ASecondReleaseFreesNothing) {
  MemoryFile file;
  ProcRecord* proc = VwAllocProc();
  ASSERT_NE(proc, nullptr);
  FileBuffer* fb = nullptr;
  VwLocalUp(file.host(), &fb, proc);
  ASSERT_NE(fb, nullptr);

  // Each kind is released only by its own entry point.
  VwFreeProc(reinterpret_cast<ProcRecord*>(fb));
  HostFile* back = nullptr;
  EXPECT_EQ(VwLocalDown(reinterpret_cast<FileBuffer*>(proc), &back), nullptr);
  EXPECT_EQ(back, nullptr);

  EXPECT_EQ(VwLocalDown(fb, &back), file.host());
  EXPECT_EQ(back, file.host());
  EXPECT_EQ(VwLocalDown(fb, &back), nullptr);
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(VwLocalDown(nullptr, &back), nullptr);
  EXPECT_EQ(VwLocalDown(nullptr, nullptr), nullptr);

  VwFreeProc(proc);
  VwFreeProc(proc);
  VwFreeProc(nullptr);
}

}  // namespace
