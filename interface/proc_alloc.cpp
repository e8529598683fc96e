// VwAllocProc and VwFreeProc: the per-document record.
#include "interface/memory.h"
#include "interface/proc_record.h"

extern "C" PFS_API ProcRecord* VwAllocProc(void) {
  return static_cast<ProcRecord*>(AllocateRecord(sizeof(ProcRecord)));
}

extern "C" PFS_API void VwFreeProc(ProcRecord* proc) { ReleaseRecord(proc); }
