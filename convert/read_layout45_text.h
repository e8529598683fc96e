// Paragraph reader of layouts 4 and 5.
#pragma once

#include <cstdint>

struct FileBuffer;
struct ProcRecord;

std::int16_t ReadLayout45Text(FileBuffer* fb, ProcRecord* proc);
