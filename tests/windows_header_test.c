/* A Windows host includes <windows.h> before the filter's header, in C
 * (here) and in C++ (windows_header_test.cpp); both must compile, keep the
 * system's own FileIdInfo enumerator and call the DLL. */
#include <stdio.h>
#include <windows.h>

#include "pfsfilter.h"

int CxxHostSeesBoth(void);

int main(void) {
  struct FileIdInfo info;
  FILE_INFO_BY_HANDLE_CLASS systemKind = FileIdInfo;
  uint16_t saveBlockSize = 0;
  if (sizeof info != 26 || systemKind != FileIdInfo) return 1;
  if (VwGetInfo(&saveBlockSize, 1) != 1 || saveBlockSize != VW_SAVE_BLOCK_SIZE) return 1;
  if (!CxxHostSeesBoth()) return 1;
  puts("windows.h then pfsfilter.h: C and C++ hosts compile and call the DLL");
  return 0;
}
