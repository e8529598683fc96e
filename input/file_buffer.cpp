// The block refill, seek, skip and word read of the buffered reader.
#include "input/file_buffer.h"

std::uint16_t Refill(FileBuffer* fb) {
  fb->bufferOffset += fb->bufferLength;
  HostFile* host = fb->hostFile;
  std::uint32_t position = 0;
  if (host->tell(host, &position) != 0 || position != fb->bufferOffset) {
    host->seek(host, 0, fb->bufferOffset);
  }
  std::uint32_t got = 0;
  if (host->read(host, fb->bufferData, kBlockSize, &got) != 0) got = 0;
  // A host that claims more than it was asked for gets no more than a block.
  fb->bufferLength = got > kBlockSize ? kBlockSize : got;
  fb->bufferData[fb->bufferLength] = kBlockEndMark;
  if (fb->bufferLength == 0) {
    // Held at -1 rather than driven lower, so that it can never wrap and every
    // later fetch asks the host again.
    fb->remaining = -1;
    return kEndOfData;
  }
  fb->remaining = static_cast<std::int16_t>(fb->bufferLength - 1);
  fb->cursor = 1;
  return fb->bufferData[0];
}

std::int16_t BufferSeek(FileBuffer* fb, std::uint32_t offset) {
  if (offset >= fb->bufferOffset && offset - fb->bufferOffset < fb->bufferLength) {
    std::uint32_t index = offset - fb->bufferOffset;
    fb->remaining = static_cast<std::int16_t>(fb->bufferLength - index);
    fb->cursor = index;
    return 0;
  }
  fb->remaining = 0;
  fb->bufferLength = 0;
  HostFile* host = fb->hostFile;
  std::int32_t answer = host->seek(host, 0, offset);
  fb->bufferOffset = offset;
  return answer == 0 ? 0 : -1;
}

std::int16_t SkipBytes(FileBuffer* fb, std::int16_t count) {
  for (std::int16_t i = 0; i < count; ++i) {
    if (--fb->remaining >= 0) {
      ++fb->cursor;
    } else {
      Refill(fb);
    }
  }
  return 0;
}

std::uint16_t ReadWord(FileBuffer* fb) {
  std::uint32_t low = FetchByte(fb);
  std::uint32_t high = FetchByte(fb);
  return static_cast<std::uint16_t>(low + high * 256u);
}
