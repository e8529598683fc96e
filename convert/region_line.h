// Header and footer lines, sent as regions one line per call.
#pragma once

#include <cstdint>

struct ProcRecord;

std::int16_t RegionAttrsOff(ProcRecord* proc);

// 1: go on; 0: the host asked to stop.
std::int16_t EmitRegionLine(ProcRecord* proc);

// The readers' loop before body text: neutral indents, left alignment, one
// line per call while lines are due. 0 when the host asked to stop.
std::int16_t EmitPendingRegions(ProcRecord* proc);
