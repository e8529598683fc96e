// The fixed header of layouts 1 to 5.
#pragma once

#include <cstdint>

struct ProcRecord;

std::int16_t ReadHeaderLayouts1To5(ProcRecord* proc);

// Merges two ascending lists into the record's tab table, the decimal stop
// first at equal columns; at most 77 stops are kept.
std::int16_t MergeTabLists(int leftCount, int decimalCount, const std::int16_t* left,
                           const std::int16_t* decimal, ProcRecord* proc);
