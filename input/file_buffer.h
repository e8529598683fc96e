// Block-buffered reader over the host's file. The host is asked for 2048
// bytes at a time; every other fetch is a decrement, a test and a load.
#pragma once

#include <cstdint>

#include "pfsfilter.h"

inline constexpr std::uint32_t kBlockSize = 2048;
// What a fetch delivers once the host has nothing more to read.
inline constexpr std::uint16_t kEndOfData = 0xFFFF;
// Stands just after the bytes of the block in hand, so that the readers'
// loops over those bytes find their end where they look for a code anyway:
// it is the document-end code of every layout.
inline constexpr std::uint8_t kBlockEndMark = 14;

struct FileBuffer {
  std::int16_t remaining;  // bytes of bufferData not fetched yet; -1 after the end
  std::uint32_t bufferLength;
  std::uint32_t bufferOffset;
  std::uint8_t bufferData[kBlockSize + 1];  // the block, then kBlockEndMark
  std::uint32_t cursor;                     // index of the next byte in bufferData
  HostFile* hostFile;
  void* memoryHandle;  // what the block is released by (a Windows memory handle)
};

std::uint16_t Refill(FileBuffer* fb);

inline std::uint16_t FetchByte(FileBuffer* fb) {
  if (--fb->remaining >= 0) return fb->bufferData[fb->cursor++];
  return Refill(fb);
}

// Undoes the last FetchByte, which must have delivered a byte.
inline void StepBack(FileBuffer* fb) {
  if (fb->cursor == 0 || fb->remaining < 0) return;  // nothing was delivered from this block
  ++fb->remaining;
  --fb->cursor;
}

std::int16_t BufferSeek(FileBuffer* fb, std::uint32_t offset);

inline std::uint32_t BufferTell(const FileBuffer* fb) {
  return fb->bufferOffset + fb->bufferLength - static_cast<std::uint32_t>(fb->remaining);
}

// Passes over count bytes (none when count is 0 or less); always 0.
std::int16_t SkipBytes(FileBuffer* fb, std::int16_t count);
// A little-endian word; a missing byte counts as the end-of-data value.
std::uint16_t ReadWord(FileBuffer* fb);
