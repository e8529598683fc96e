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
  // The document's record and the entry that copies its SaveBlock, for the
  // margins in force at each break; null: not read.
  ProcRecord* proc = nullptr;
  decltype(&VwGetData) getData = nullptr;

  // The two calls whose form differs from FilterOutput's.
  std::int32_t Tab(const TabStopRecord* stop);
  std::int32_t Break(std::int32_t kind, std::int32_t zero);
};

// Sets every output slot of `proc` through VwSetSoRtn, the OutChar slot to
// the output's own routine where it has one.
void SetOutputRoutines(decltype(&VwSetSoRtn) set, ProcRecord* proc, FilterOutput& output);

// An OutChar routine that counts the call as the host's do and hands the
// character to Output's Take directly, where it can be inlined, without the
// virtual call: for Output's CharRoutine, when a character is worth two
// calls less. Take does what Char does.
template <typename Output, void (Output::*Take)(std::int32_t)>
std::int32_t DirectChar(std::int32_t ch, VwHostWord user1, VwHostWord /*user2*/) {
  OutputContext& context = *reinterpret_cast<OutputContext*>(user1);
  ++context.calls;
  ++context.content;
  (static_cast<Output*>(context.output)->*Take)(ch);
  return 0;
}

template <typename Output, void (Output::*Take)(std::int32_t)>
VwSoRoutine DirectCharRoutine() {
  OutCharFn routine = DirectChar<Output, Take>;
  return reinterpret_cast<VwSoRoutine>(reinterpret_cast<void (*)()>(routine));
}

}  // namespace pfsconv
