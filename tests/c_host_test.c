/* A C host compiled against the public header: it learns the entry points,
 * sets up a record over an in-memory file and checks what C can see. */
#include <stdio.h>
#include <string.h>

#include "c_check.h"
#include "pfsfilter.h"

/* The array includes the string's closing zero, so this file is 15 bytes long. */
static const unsigned char kData[] = "not a document";
static uint32_t position;

static int32_t ReadMem(HostFile* self, void* dest, uint32_t count, uint32_t* got) {
  (void)self;
  /* A position past the end leaves 0 bytes; a bare subtraction would wrap to a huge unsigned count
     and memcpy would read outside kData. */
  uint32_t left = position < sizeof kData ? (uint32_t)sizeof kData - position : 0;
  uint32_t n = count < left ? count : left;
  memcpy(dest, kData + position, n);
  position += n;
  *got = n;
  return 0;
}
static int32_t SeekMem(HostFile* self, int32_t origin, uint32_t offset) {
  (void)self;
  (void)origin;
  position = offset;
  return 0;
}
static int32_t TellMem(HostFile* self, uint32_t* offset) {
  (void)self;
  *offset = position;
  return 0;
}

static int sections;
static int32_t Section(int32_t kind, VwHostWord u1, VwHostWord u2) {
  /* Counts a call only if it carries both words given to VwSetUser, so the check for 1 also covers
     their passing on. */
  if (kind == 0 && u1 == 7 && u2 == 9) ++sections;
  return 0;
}

int main(void) {
  FilterRoutineTable table;
  /* The fill is not zero, so slots 15 and 16 can be NULL below only if VwGetRtns wrote them. */
  memset(&table, 0xAB, sizeof table);
  CHECK(VwGetRtns(&table, 19) == 0);
  CHECK(table.slot[VW_RTN_STREAM_OPEN - 1] == (VwRoutine)VwStreamOpen);
  CHECK(table.slot[VW_RTN_DO_SPECIAL - 1] == (VwRoutine)VwDoSpecial);
  CHECK(table.slot[15] == NULL && table.slot[16] == NULL);

  HostFile file = {0, ReadMem, 0, SeekMem, TellMem};
  ProcRecord* proc = VwAllocProc();
  CHECK(proc != NULL);
  FileBuffer* fb = NULL;
  VwLocalUp(&file, &fb, proc);
  CHECK(fb != NULL);
  VwSetSoRtn(VW_OUT_SECTION_KIND, VW_SO_ROUTINE(Section), proc);
  VwSetUser(7, 9, proc);
  struct FileIdInfo info;
  /* kData is no document, so the open must return -1; proc still serves the section call after it. */
  CHECK(VwStreamOpen(fb, VW_TYPE_WRITE_A, NULL, &info, proc) == -1);
  VwStreamSection(NULL, proc);
  CHECK(sections == 1);
  HostFile* back = NULL;
  CHECK(VwLocalDown(fb, &back) == &file && back == &file);
  VwFreeProc(proc);
  puts("c host: ok");
  return 0;
}
