// The host the fuzz targets drive the filter with: a HostFile over the
// fuzzer's bytes, all fifteen output routines, and a stop at the paragraph
// breaks the bytes themselves pick. Every output call is counted (and
// optionally logged) so that a run that never gets on is caught as a hang.
#pragma once

#include <cstdint>
#include <vector>

#include "pfsfilter.h"

struct FuzzHost {
  HostFile host;
  const std::uint8_t* data;
  std::uint32_t size;
  std::uint32_t position;
  bool ended;            // OutBreak(2, 0) seen since the last reset
  std::uint64_t calls;   // output calls since the last reset
  std::uint32_t breaks;  // paragraph breaks seen, which picks the next answer
  // When set, each output call appends its slot and arguments.
  std::vector<std::int32_t>* log;
};

// The host over data; nothing is installed yet.
void InitFuzzHost(FuzzHost& fuzz, const std::uint8_t* data, std::size_t size);

// A record and a buffer over the host's file, every output slot the filter
// calls installed, and the document opened (the type id only names the
// type in FileIdInfo; the filter recognises the layout itself).
struct FuzzDocument {
  ProcRecord* proc;
  FileBuffer* fb;
  std::int16_t opened;  // VwStreamOpen's answer
};
FuzzDocument OpenFuzzDocument(FuzzHost* fuzz);
void CloseFuzzDocument(const FuzzDocument& doc);

// Reads until the document end; aborts when that takes more reads than the
// input can explain.
void ReadToEnd(FileBuffer* fb, ProcRecord* proc, FuzzHost* fuzz);
