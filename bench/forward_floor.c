/* The fastest a library behind this interface can be: it exports the entry
 * points a host drives, reads the host's file in blocks of 2048 bytes and
 * hands every byte to OutChar, then ends the document. No filter can do less
 * per byte, so filter_bench measures the real filter against it. */
#include <stdlib.h>
#include <string.h>

#include "pfsfilter.h"

enum { kBlock = 2048 };

struct ProcRecord {
  VwSoRoutine slots[VW_OUT_SLOT_COUNT];
  VwHostWord user1, user2;
};

struct FileBuffer {
  HostFile* host;
  uint8_t data[kBlock];
};

/* A slot the host left empty is not called. */
PFS_API ProcRecord* VwAllocProc(void) { return calloc(1, sizeof(ProcRecord)); }

PFS_API void VwFreeProc(ProcRecord* proc) { free(proc); }

PFS_API void VwLocalUp(HostFile* hostFile, FileBuffer** fileBufferOut, ProcRecord* proc) {
  (void)proc;
  FileBuffer* fb = calloc(1, sizeof *fb);
  if (fb != NULL) fb->host = hostFile;
  *fileBufferOut = fb;
}

PFS_API HostFile* VwLocalDown(FileBuffer* fileBuffer, HostFile** hostFileOut) {
  HostFile* host = fileBuffer->host;
  free(fileBuffer);
  if (hostFileOut != NULL) *hostFileOut = host;
  return host;
}

PFS_API void VwSetSoRtn(int16_t slot, VwSoRoutine routine, ProcRecord* proc) {
  if (slot >= 1 && slot <= VW_OUT_SLOT_COUNT) proc->slots[slot - 1] = routine;
}

PFS_API void VwSetUser(VwHostWord user1, VwHostWord user2, ProcRecord* proc) {
  proc->user1 = user1;
  proc->user2 = user2;
}

PFS_API int16_t VwStreamOpen(FileBuffer* fb, int16_t fileTypeId, void* unused, FileIdInfo* info,
                             ProcRecord* proc) {
  (void)fb;
  (void)fileTypeId;
  (void)unused;
  (void)proc;
  if (info != NULL) memset(info, 0, sizeof *info);
  return 0;
}

PFS_API int16_t VwStreamSection(void* unused, ProcRecord* proc) {
  (void)unused;
  (void)proc;
  return 0;
}

PFS_API int16_t VwStreamRead(FileBuffer* fb, ProcRecord* proc) {
  const OutCharFn out = (OutCharFn)(void (*)(void))proc->slots[VW_OUT_CHAR - 1];
  const OutBreakFn end = (OutBreakFn)(void (*)(void))proc->slots[VW_OUT_BREAK - 1];
  const VwHostWord u1 = proc->user1, u2 = proc->user2;
  for (; out != NULL;) {
    uint32_t got = 0;
    if (fb->host->read(fb->host, fb->data, kBlock, &got) != 0 || got == 0) break;
    if (got > kBlock) got = kBlock;
    for (uint32_t i = 0; i < got; ++i) out(fb->data[i], u1, u2);
  }
  if (end != NULL) end(VW_BREAK_DOCUMENT, 0, u1, u2);
  return 0;
}
