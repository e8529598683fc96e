// Paragraph reader of layout 6 generation 3, and its ruler lines.
#pragma once

#include <cstdint>

struct FileBuffer;
struct ProcRecord;

std::int16_t ReadLayout6Gen3Text(FileBuffer* fb, ProcRecord* proc);
std::int16_t ReadRulerLine(FileBuffer* fb, ProcRecord* proc);
