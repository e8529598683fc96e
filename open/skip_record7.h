#pragma once

struct ProcRecord;

// Passes over a record that begins with byte 7 (already fetched); a record of
// sub-kind 1 carries new margins.
void SkipRecord7(ProcRecord* proc);
