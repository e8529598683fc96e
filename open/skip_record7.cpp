// Passing over a record of byte 7, keeping the margins it may carry.
#include "open/skip_record7.h"

#include "input/file_buffer.h"
#include "interface/proc_record.h"

void SkipRecord7(ProcRecord* proc) {
  FileBuffer* fb = proc->fileBuffer;
  std::int16_t length = static_cast<std::int16_t>(FetchByte(fb));
  std::uint16_t subKind = FetchByte(fb);
  std::int16_t used = 3;  // the 7, the length and the sub-kind
  if (subKind == 1) {
    // Margins are stored 1-based; the end-of-data value wraps as a 16-bit word would.
    proc->leftMargin = static_cast<std::int16_t>(FetchByte(fb) - 1);
    proc->rightMargin = static_cast<std::int16_t>(FetchByte(fb) - 1);
    used = 5;
  }
  if (length > used) SkipBytes(fb, static_cast<std::int16_t>(length - used));
}
