// The lengths of the header and footer lines, and which of them are due.
#include "open/read_line_lengths.h"

#include "input/file_buffer.h"
#include "interface/proc_record.h"

void ReadLineLengths(const std::uint32_t (&offsets)[4], ProcRecord* proc) {
  constexpr std::uint16_t kLineFlags[4] = {kRegionHeader1, kRegionHeader2, kRegionFooter1,
                                           kRegionFooter2};
  for (int line = 0; line < 4; ++line) {
    BufferSeek(proc->fileBuffer, offsets[line]);
    proc->regionLength[line] = static_cast<std::int16_t>(FetchByte(proc->fileBuffer));
    if (proc->regionLength[line] > 0) proc->regionFlags |= kLineFlags[line];
  }
}
