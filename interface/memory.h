// Zero-filled allocation for the record and the buffer. A Windows build puts
// the local and global memory-handle functions behind these two calls.
#pragma once

#include <cstddef>

void* AllocateZeroed(std::size_t size);
void ReleaseMemory(void* block);
