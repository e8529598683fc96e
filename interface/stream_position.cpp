// VwStreamTell and VwStreamSeek: the reading position kept in the SaveBlock.
#include "input/file_buffer.h"
#include "interface/proc_record.h"

extern "C" PFS_API int16_t VwStreamTell(FileBuffer* fb, ProcRecord* proc) {
  proc->textOffset = BufferTell(fb);
  return 0;
}

extern "C" PFS_API int16_t VwStreamSeek(FileBuffer* fb, ProcRecord* proc) {
  return BufferSeek(fb, proc->textOffset);
}
