// Entry points that a host of this filter family may call; this filter has
// nothing for them to do.
#include "pfsfilter.h"

extern "C" PFS_API void VwStreamClose(void*, ProcRecord*) {}
extern "C" PFS_API void VwStreamReadRecord(void*, ProcRecord*) {}
extern "C" PFS_API void VwDoSpecial(void*, ProcRecord*) {}
extern "C" PFS_API void VwGetSectionData(void*, ProcRecord*) {}
extern "C" PFS_API void VwSetSectionData(void*, ProcRecord*) {}
