/* The DLL's memory as a Windows host can see it: the record is a fixed,
 * zero-filled block of exactly 652 bytes on the local heap, the buffer a
 * fixed block on the global heap, and each is found again from its address
 * as the filter releases it. */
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
  CHECK(proc != NULL);
  record = LocalHandle(proc);
  CHECK(record != NULL);
  CHECK(LocalSize(record) == 652);
  for (i = 0; i < 652; ++i) CHECK(bytes[i] == 0);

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
