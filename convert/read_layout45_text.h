#pragma once

#include <cstdint>

struct FileBuffer;
struct ProcRecord;

std::int16_t ReadLayout45Text(FileBuffer* fb, ProcRecord* proc);
