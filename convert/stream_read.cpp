// VwStreamRead: the tab stops, then the paragraph reader of the document's layout.
#include "convert/paragraph_frame.h"
#include "convert/read_layout13_text.h"
#include "convert/read_layout45_text.h"
#include "convert/read_layout6_gen2_text.h"
#include "convert/read_layout6_gen3_text.h"
#include "convert/tab_stops.h"
#include "interface/proc_record.h"

extern "C" PFS_API int16_t VwStreamRead(FileBuffer* fb, ProcRecord* proc) {
  proc->fileBuffer = fb;
  // Past the end there is nothing to convert, whatever bytes follow the
  // end code: each further read only says again that the document ended.
  if (proc->documentEnded != 0) return EndDocument(proc);
  SendTabStops(proc);
  switch (proc->layoutCode) {
    case kLayoutWriteA:
    case kLayoutWriteB:
    case kLayoutWritingAssistant:
      ReadLayout13Text(fb, proc);
      break;
    case kLayoutProWrite1:
    case kLayoutProWrite2:
      ReadLayout45Text(fb, proc);
      break;
    case kLayoutFirstChoice:
      if (proc->generation == kGeneration3) {
        ReadLayout6Gen3Text(fb, proc);
      } else {
        ReadLayout6Gen2Text(fb, proc);
      }
      break;
    default:  // a refused document converts nothing
      break;
  }
  return 0;
}
