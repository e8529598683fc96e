// Tab stops sent to the host.
#pragma once

#include <cstdint>

struct ProcRecord;

// Hosts of this filter family take no more than 30 stops.
inline constexpr int kMaxStopsSent = 30;

std::int16_t SendTabStops(ProcRecord* proc);
