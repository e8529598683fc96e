// What every paragraph reader sends around the body text: the set-up before
// it, and the indents around a paragraph break.
#pragma once

#include <cstdint>

struct ProcRecord;

// Reader counters are 16 bits wide and wrap as such.
inline std::int16_t Increment(std::int16_t value) { return static_cast<std::int16_t>(value + 1); }

// Neutral indents, left alignment, the character height, single spacing.
void SetUpBodyText(ProcRecord* proc);

// The indents taken from the leading spaces (when there are any), the break,
// and the indents reset after it. True when the host asked to stop.
bool BreakParagraph(ProcRecord* proc, std::int16_t leadSpaces, std::int16_t firstSpaces);

// The document-end break, sent at code 14 and wherever the data ends before
// it; the readers return its 0.
std::int16_t EndDocument(ProcRecord* proc);
