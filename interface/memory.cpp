// Zero-filled memory from the C library, where no memory handles exist.
#include "interface/memory.h"

#include <cstdlib>

void* AllocateZeroed(std::size_t size) { return std::calloc(1, size); }

void ReleaseMemory(void* block) { std::free(block); }
