#include <cstring>

#include "interface/proc_record.h"

// Placeholder until identification lands: clears the record and refuses.
extern "C" PFS_API int16_t VwStreamOpen(FileBuffer* fb, int16_t, void*, FileIdInfo*,
                                        ProcRecord* proc) {
  std::memset(static_cast<void*>(proc), 0, kOpenClearSize);
  proc->fileBuffer = fb;
  return -1;
}
