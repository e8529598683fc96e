// A memory layer for the filter that fails when told to. The allocation
// test program links it in place of the filter's own (interface/memory.cpp),
// so the filter's code runs unchanged over memory that can run out.
#pragma once

struct MemoryFaults {
  bool failRecord = false;
  bool failBuffer = false;
  // Blocks handed out and not yet released.
  int liveRecords = 0;
  int liveBuffers = 0;
};

MemoryFaults& Faults();
