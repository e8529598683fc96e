// Records that begin with byte 7: settings kept between the header and the
// text, and inside the text of layouts 4 and 5.
#pragma once

#include <cstdint>

struct ProcRecord;

inline constexpr std::uint16_t kRecordStart = 7;

// Passes over a record that begins with byte 7 (already fetched); a record of
// sub-kind 1 carries new margins.
void SkipRecord7(ProcRecord* proc);
