// The C++ half of windows_header_test.c: <windows.h> first, then the filter.
#include <windows.h>

#include "pfsfilter.h"

extern "C" int CxxHostSeesBoth(void) {
  struct FileIdInfo info {};
  const FILE_INFO_BY_HANDLE_CLASS systemKind = FileIdInfo;
  uint16_t clearedPrefix = 0;
  return sizeof info == 26 && systemKind == FileIdInfo && VwGetInfo(&clearedPrefix, 2) == 1 &&
         clearedPrefix == 380;
}
