// The fixed header of layout 6.
#pragma once

#include <cstdint>

struct ProcRecord;

std::int16_t ReadHeaderLayout6(ProcRecord* proc);
