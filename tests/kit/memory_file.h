// An in-memory HostFile that counts the host calls the filter makes.
#pragma once

#include <cstdint>
#include <vector>

#include "pfsfilter.h"

class MemoryFile {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> data = {});

  HostFile* host() { return &host_; }
  std::vector<std::uint8_t>& data() { return data_; }

  // The host's own position, as the filter's seek and read move it.
  std::uint32_t position = 0;
  int reads = 0;
  int seeks = 0;
  int tells = 0;
  // Test knobs: the read reports an error / more bytes than asked / the seek fails.
  bool failReads = false;
  std::uint32_t overReport = 0;
  bool failSeeks = false;
  // When not 0, a read delivers at most this many bytes, as a pipe or a
  // network file may, though more remain.
  std::uint32_t readLimit = 0;

  void ResetCounts() { reads = seeks = tells = 0; }

 private:
  static MemoryFile* Self(HostFile* host);
  static std::int32_t Read(HostFile* self, void* dest, std::uint32_t count, std::uint32_t* got);
  static std::int32_t Seek(HostFile* self, std::int32_t origin, std::uint32_t offset);
  static std::int32_t Tell(HostFile* self, std::uint32_t* offset);

  HostFile host_{};
  std::vector<std::uint8_t> data_;
};
