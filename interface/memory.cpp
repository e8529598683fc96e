// Zero-filled memory: the Windows local and global heaps through their
// memory handles, or the C library where there are none.
#include "interface/memory.h"

#if defined(_WIN32)

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The handle is not returned to the caller, which is why ReleaseRecord has to look it up from the
// block's address.
void* AllocateRecord(std::size_t size) {
  HLOCAL handle = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, size);
  if (handle == nullptr) return nullptr;
  void* block = LocalLock(handle);
  if (block == nullptr) LocalFree(handle);
  return block;
}

void ReleaseRecord(void* block) {
  if (block == nullptr) return;
  HLOCAL handle = LocalHandle(block);
  if (handle != nullptr) LocalFree(handle);
}

// On failure this version leaves *handle as it was, so the caller must test the returned pointer
// before using the handle.
void* AllocateBuffer(std::size_t size, MemoryHandle* handle) {
  HGLOBAL global = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
  if (global == nullptr) return nullptr;
  void* block = GlobalLock(global);
  if (block == nullptr) {
    GlobalFree(global);
    return nullptr;
  }
  *handle = global;
  return block;
}

void ReleaseBuffer(MemoryHandle handle) {
  // Balances the GlobalLock taken in AllocateBuffer before the memory is given up.
  GlobalUnlock(handle);
  GlobalFree(handle);
}

#else

#include <cstdlib>

void* AllocateRecord(std::size_t size) { return std::calloc(1, size); }

void ReleaseRecord(void* block) { std::free(block); }

void* AllocateBuffer(std::size_t size, MemoryHandle* handle) {
  // When calloc fails, *handle becomes null too, and a later free of that null does nothing.
  void* block = std::calloc(1, size);
  *handle = block;
  return block;
}

void ReleaseBuffer(MemoryHandle handle) { std::free(handle); }

#endif
