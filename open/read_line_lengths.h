// The header and footer line lengths that both header readers take.
#pragma once

#include <cstdint>

struct ProcRecord;

// Reads the length bytes of header lines 1 and 2 and footer lines 1 and 2
// from the given offsets, and marks each line with a length above 0 as due.
void ReadLineLengths(const std::uint32_t (&offsets)[4], ProcRecord* proc);
