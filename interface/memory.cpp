#include "interface/memory.h"

#include <cstdlib>

void* AllocateZeroed(std::size_t size) { return std::calloc(1, size); }

void ReleaseMemory(void* block) { std::free(block); }
