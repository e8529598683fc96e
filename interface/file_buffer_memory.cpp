// The FileBuffer taken from and given back to the platform's memory.
#include "interface/file_buffer_memory.h"

#include "interface/memory.h"

FileBuffer* CreateFileBuffer(HostFile* hostFile) {
  MemoryHandle handle = nullptr;
  auto* fb = static_cast<FileBuffer*>(AllocateBuffer(sizeof(FileBuffer), &handle));
  if (fb == nullptr) return nullptr;
  fb->hostFile = hostFile;
  fb->memoryHandle = handle;
  return fb;
}

HostFile* ReleaseFileBuffer(FileBuffer* fb) {
  // A host whose VwLocalUp ran out of memory holds a null buffer.
  if (fb == nullptr) return nullptr;
  HostFile* hostFile = fb->hostFile;
  ReleaseBuffer(fb->memoryHandle);
  return hostFile;
}
