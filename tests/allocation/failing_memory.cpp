/*
 * Hands out zeroed heap blocks, or null while the matching fault switch is set, and counts those
 * still held so that tests can detect leaks.
 */
#include "allocation/failing_memory.h"

#include <cstdlib>

#include "interface/memory.h"

MemoryFaults& Faults() {
  static MemoryFaults faults;
  return faults;
}

void* AllocateRecord(std::size_t size) {
  if (Faults().failRecord) return nullptr;
  ++Faults().liveRecords;
  return std::calloc(1, size);
}

void ReleaseRecord(void* block) {
  // A null record was not counted when refused, so it must not lower the count.
  if (block == nullptr) return;
  --Faults().liveRecords;
  std::free(block);
}

void* AllocateBuffer(std::size_t size, MemoryHandle* handle) {
  if (Faults().failBuffer) return nullptr;
  ++Faults().liveBuffers;
  *handle = std::calloc(1, size);
  return *handle;
}

void ReleaseBuffer(MemoryHandle handle) {
  --Faults().liveBuffers;
  std::free(handle);
}
