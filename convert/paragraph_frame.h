// What every paragraph reader sends around the body text: the set-up before
// it, and the indents around a paragraph break.
#pragma once

#include <cstdint>

struct FileBuffer;
struct ProcRecord;

// Reader counters are 16 bits wide and wrap as such.
inline std::int16_t Increment(std::int16_t value) { return static_cast<std::int16_t>(value + 1); }

// Layouts 4 and 5 send the margins before the attributes; the rest after.
enum class ReadStart { kAttributesFirst, kMarginsFirst };

// The start of every read call: the record takes the buffer, the host hears
// all attributes and the margins, the header and footer lines still due,
// then neutral indents, left alignment, the character height and single
// spacing. False when the host asked to stop at a header or footer line.
bool BeginRead(FileBuffer* fb, ProcRecord* proc, ReadStart order);

// The indents taken from the leading spaces (when there are any), the break,
// and the indents reset after it. True when the host asked to stop.
bool BreakParagraph(ProcRecord* proc, std::int16_t leadSpaces, std::int16_t firstSpaces);

// The document-end break, sent at code 14 and wherever the data ends before
// it, and again by every read after that; marks the record ended. The
// readers return its 0.
std::int16_t EndDocument(ProcRecord* proc);
