/*
 * Serves a byte vector through the HostFile callbacks. Each callback recovers its MemoryFile from
 * the address in hostWord0, so the object must stay in place while its host() is in use; each
 * counts its call even when it is set to fail.
 */
#include "kit/memory_file.h"

#include <algorithm>
#include <cstring>

MemoryFile::MemoryFile(std::vector<std::uint8_t> data) : data_(std::move(data)) {
  host_.hostWord0 = reinterpret_cast<std::uintptr_t>(this);
  host_.read = &Read;
  host_.seek = &Seek;
  host_.tell = &Tell;
}

MemoryFile* MemoryFile::Self(HostFile* host) {
  return reinterpret_cast<MemoryFile*>(host->hostWord0);
}

std::int32_t MemoryFile::Read(HostFile* h, void* dest, std::uint32_t count, std::uint32_t* got) {
  MemoryFile* f = Self(h);
  ++f->reads;
  if (f->failReads) return 1;
  // A seek may leave position beyond the data; the read then delivers 0 bytes and still returns 0.
  std::uint32_t available =
      f->position < f->data_.size() ? static_cast<std::uint32_t>(f->data_.size()) - f->position : 0;
  std::uint32_t n = std::min(count, available);
  if (f->readLimit != 0) n = std::min(n, f->readLimit);
  if (n > 0) std::memcpy(dest, f->data_.data() + f->position, n);
  // Moves by the bytes copied, so overReport distorts only the reported count.
  f->position += n;
  *got = n + (n > 0 ? f->overReport : 0);
  return 0;
}

std::int32_t MemoryFile::Seek(HostFile* h, std::int32_t, std::uint32_t offset) {
  MemoryFile* f = Self(h);
  ++f->seeks;
  if (f->failSeeks) return 1;
  f->position = offset;
  return 0;
}

std::int32_t MemoryFile::Tell(HostFile* h, std::uint32_t* offset) {
  MemoryFile* f = Self(h);
  ++f->tells;
  *offset = f->position;
  return 0;
}
