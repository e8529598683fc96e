// Zero-filled memory for the record and the buffer. On Windows the record
// lives on the local heap and the buffer on the global heap, each reached
// through its memory handle; elsewhere any zero-filled block serves, and the
// block is its own handle.
#pragma once

#include <cstddef>

using MemoryHandle = void*;

// A fixed, zero-filled block for a ProcRecord, or null.
void* AllocateRecord(std::size_t size);
// Frees a block from AllocateRecord, found again from its address; null is
// ignored.
void ReleaseRecord(void* block);

// A fixed, zero-filled block for a FileBuffer, or null; *handle receives what
// ReleaseBuffer takes back.
void* AllocateBuffer(std::size_t size, MemoryHandle* handle);
void ReleaseBuffer(MemoryHandle handle);
