// Paragraph reader of layouts 1 to 3.
#pragma once

#include <cstdint>

struct FileBuffer;
struct ProcRecord;

std::int16_t ReadLayout13Text(FileBuffer* fb, ProcRecord* proc);
// Returns 0 in either layout; the verdict comes back in paragraphEnd, which ReadLayout13Text
// presets to true.
std::int16_t LookAheadWrap(FileBuffer* fb, std::int16_t column, bool& paragraphEnd,
                           ProcRecord* proc);
