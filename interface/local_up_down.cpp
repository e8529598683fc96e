// VwLocalUp and VwLocalDown: the FileBuffer over the host's file, and its release.
#include "interface/file_buffer_memory.h"
#include "interface/noop_routine.h"
#include "interface/proc_record.h"

extern "C" PFS_API void VwLocalUp(HostFile* hostFile, FileBuffer** fileBufferOut,
                                  ProcRecord* proc) {
  *fileBufferOut = CreateFileBuffer(hostFile);
  for (int slot = 1; slot <= kSlotCount; ++slot) proc->routines[slot - 1] = NoOpRoutine(slot);
}

extern "C" PFS_API HostFile* VwLocalDown(FileBuffer* fileBuffer, HostFile** hostFileOut) {
  HostFile* hostFile = ReleaseFileBuffer(fileBuffer);
  *hostFileOut = hostFile;
  return hostFile;
}
