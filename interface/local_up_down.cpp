// VwLocalUp and VwLocalDown: the FileBuffer over the host's file, and its release.
#include "interface/file_buffer_memory.h"
#include "interface/held_blocks.h"
#include "interface/noop_routine.h"
#include "interface/proc_record.h"

extern "C" PFS_API void VwLocalUp(HostFile* hostFile, FileBuffer** fileBufferOut,
                                  ProcRecord* proc) {
  FileBuffer* fb = CreateFileBuffer(hostFile);
  if (fb != nullptr && !HoldBlock(fb, BlockKind::FileBuffer)) {
    ReleaseFileBuffer(fb);
    fb = nullptr;
  }
  *fileBufferOut = fb;
  for (int slot = 1; slot <= kSlotCount; ++slot) proc->routines[slot - 1] = NoOpRoutine(slot);
}

extern "C" PFS_API HostFile* VwLocalDown(FileBuffer* fileBuffer, HostFile** hostFileOut) {
  // A buffer already released (or never made) has no HostFile left to give.
  HostFile* hostFile =
      UnholdBlock(fileBuffer, BlockKind::FileBuffer) ? ReleaseFileBuffer(fileBuffer) : nullptr;
  if (hostFileOut != nullptr) *hostFileOut = hostFile;
  return hostFile;
}
