// Paragraph reader of layout 6 generation 2.
#pragma once

#include <cstdint>

struct FileBuffer;
struct ProcRecord;

// Returns 0 if the read cannot begin or a paragraph break stops it, otherwise EndDocument's
// answer.
std::int16_t ReadLayout6Gen2Text(FileBuffer* fb, ProcRecord* proc);
std::int16_t LookAheadWrap6(FileBuffer* fb, std::int16_t column, bool& paragraphEnd,
                            ProcRecord* proc);
