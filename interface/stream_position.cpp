// VwStreamTell and VwStreamSeek: the reading position kept in the SaveBlock.
#include "input/file_buffer.h"
#include "interface/proc_record.h"

// A null buffer (VwLocalUp out of memory) has no position: nothing is read
// through it, a tell leaves textOffset and a seek fails.

extern "C" PFS_API int16_t VwStreamTell(FileBuffer* fb, ProcRecord* proc) {
  if (fb != nullptr) proc->textOffset = BufferTell(fb);
  return 0;
}

extern "C" PFS_API int16_t VwStreamSeek(FileBuffer* fb, ProcRecord* proc) {
  if (fb == nullptr) return -1;
  return BufferSeek(fb, proc->textOffset);
}
