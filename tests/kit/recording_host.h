// A host that sets all fifteen output slots and records every call, in
// order, as a short line such as "OutChar(65)" or "OutTab(1,0,0,720)".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/memory_file.h"
#include "pfsfilter.h"

class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // Allocates the record, wraps file, installs the routines and the host words.
  void Attach(MemoryFile& file);

  ProcRecord* proc() const { return proc_; }
  FileBuffer* buffer() const { return buffer_; }

  std::vector<std::string> calls;
  // Answer given to OutBreak(1, 0); called with the number of such breaks
  // seen so far (1 for the first).
  std::function<std::int32_t(int)> breakAnswer;
  int paragraphBreaks = 0;
  // The host words the routines received with each call, for checking.
  VwHostWord lastUser1 = 0;
  VwHostWord lastUser2 = 0;

  // The calls as one string, a call a line; handy in failure output.
  std::string Joined() const;
  void Clear() { calls.clear(); }

  static constexpr VwHostWord kUser2 = 0x2222;

 private:
  ProcRecord* proc_ = nullptr;
  FileBuffer* buffer_ = nullptr;
  MemoryFile* file_ = nullptr;
};
