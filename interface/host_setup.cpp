// VwSetSoRtn and VwSetUser: the host's output routines and its two words.
#include "interface/noop_routine.h"
#include "interface/proc_record.h"

extern "C" PFS_API void VwSetSoRtn(int16_t slot, VwSoRoutine routine, ProcRecord* proc) {
  if (slot < 1 || slot > kSlotCount) return;
  proc->routines[slot - 1] = routine != nullptr ? routine : NoOpRoutine(slot);
}

extern "C" PFS_API void VwSetUser(VwHostWord user1, VwHostWord user2, ProcRecord* proc) {
  proc->user1 = user1;
  proc->user2 = user2;
}
