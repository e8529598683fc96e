// The FileBuffer taken from and given back to the platform's memory.
#include "interface/file_buffer_memory.h"

#include "interface/memory.h"

FileBuffer* CreateFileBuffer(HostFile* hostFile) {
  auto* fb = static_cast<FileBuffer*>(AllocateZeroed(sizeof(FileBuffer)));
  if (fb != nullptr) fb->hostFile = hostFile;
  return fb;
}

HostFile* ReleaseFileBuffer(FileBuffer* fb) {
  HostFile* hostFile = fb->hostFile;
  ReleaseMemory(fb);
  return hostFile;
}
