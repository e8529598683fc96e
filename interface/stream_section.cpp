// VwStreamSection: every document is one section of kind 0.
#include "interface/output.h"

extern "C" PFS_API int16_t VwStreamSection(void*, ProcRecord* proc) {
  OutSectionKind(proc, 0);
  return 0;
}
