// The routines the filter calls with its output: each counts the call and
// hands it to the FilterOutput of the document being read, characters in runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

  // Characters of the filter's OutChar calls not yet handed on: they go
  // to the output as one run at the next call of another kind, at the end
  // of each read, or when the room is full, so that the output takes a run
  // at a time and the filter's calls stay one a character.
  static constexpr std::size_t kHeldChars = 512;
  std::uint8_t held[kHeldChars];
  std::size_t heldCount = 0;
  void PassChars() {
    if (heldCount == 0) return;
    calls += heldCount;
    content += heldCount;
    output->Chars(std::span<const std::uint8_t>(held, heldCount));
    heldCount = 0;
  }

  // The two calls whose form differs from FilterOutput's.
  std::int32_t Tab(const TabStopRecord* stop);
  std::int32_t Break(std::int32_t kind, std::int32_t zero);
};

// Sets every output slot of `proc` through VwSetSoRtn.
void SetOutputRoutines(decltype(&VwSetSoRtn) set, ProcRecord* proc);

}  // namespace pfsconv
