// The routines the filter calls with its output: each counts the call and
// hands it to the FilterOutput of the document being read.
#pragma once

#include <cstdint>

#include "host/filter_output.h"
#include "pfsfilter.h"

namespace pfsconv {

// What the output routines find in the first host word.
struct OutputContext {
  FilterOutput* output = nullptr;
  bool stopAtParagraphs = true;
  bool documentEnded = false;
  // The host's flag that a read found no more bytes, and whether it was
  // already up when the document-end mark came: the filter took the end of
  // the file for the mark.
  const bool* inputExhausted = nullptr;
  bool endedByExhaustion = false;
  unsigned long calls = 0;    // in the current read
  unsigned long content = 0;  // calls that carry text or structure, in the current read

  // The two calls whose form differs from FilterOutput's.
  std::int32_t Tab(const TabStopRecord* stop);
  std::int32_t Break(std::int32_t kind, std::int32_t zero);
};

// Sets every output slot of `proc` through VwSetSoRtn.
void SetOutputRoutines(decltype(&VwSetSoRtn) set, ProcRecord* proc);

}  // namespace pfsconv
