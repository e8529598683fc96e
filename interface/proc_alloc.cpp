// VwAllocProc and VwFreeProc: the per-document record.
#include "interface/held_blocks.h"
#include "interface/memory.h"
#include "interface/proc_record.h"

extern "C" PFS_API ProcRecord* VwAllocProc(void) {
  auto* proc = static_cast<ProcRecord*>(AllocateRecord(sizeof(ProcRecord)));
  if (proc != nullptr && !HoldBlock(proc, BlockKind::ProcRecord)) {
    ReleaseRecord(proc);
    return nullptr;
  }
  return proc;
}

extern "C" PFS_API void VwFreeProc(ProcRecord* proc) {
  if (UnholdBlock(proc, BlockKind::ProcRecord)) ReleaseRecord(proc);
}
