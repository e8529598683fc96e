/* The DLL's memory as a Windows host can see it: the record is a fixed,
 * zero-filled block on the local heap (exactly 652 bytes in the 32-bit DLL),
 * the buffer a fixed block on the global heap, and each is found again from
 * its address as the filter releases it. */
#include <stdio.h>
#include <windows.h>

#include "c_check.h"
#include "pfsfilter.h"

int main(void) {
  HostFile file = {0, NULL, 0, NULL, NULL};
  ProcRecord* proc = VwAllocProc();
  FileBuffer* fb = NULL;
  HostFile* back = NULL;
  HLOCAL record;
  HGLOBAL buffer;
  const unsigned char* bytes = (const unsigned char*)proc;
  size_t i;
  size_t size;
  CHECK(proc != NULL);
  record = LocalHandle(proc);
  CHECK(record != NULL);
#if defined(_WIN64)
  /* The routine slots hold 64-bit pointers: the record is longer there. */
  size = LocalSize(record);
  CHECK(size > 652);
#else
  size = LocalSize(record);
  CHECK(size == 652);
#endif
  for (i = 0; i < size; ++i) CHECK(bytes[i] == 0);

  VwLocalUp(&file, &fb, proc);
  CHECK(fb != NULL);
  buffer = GlobalHandle(fb);
  CHECK(buffer != NULL);
  CHECK(GlobalSize(buffer) > 2048);
  CHECK(VwLocalDown(fb, &back) == &file);
  VwFreeProc(proc);
  puts("windows memory: the record on the local heap, the buffer on the global heap");
  return 0;
}
