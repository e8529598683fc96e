// VwGetData and VwSetData: the SaveBlock copied out to the host and back.
#include <cstring>

#include "interface/proc_record.h"

extern "C" PFS_API void VwGetData(void* dest, ProcRecord* proc) {
  std::memcpy(dest, proc, kSaveBlockSize);
}

extern "C" PFS_API void VwSetData(const void* src, ProcRecord* proc) {
  std::memcpy(static_cast<void*>(proc), src, kSaveBlockSize);
}
