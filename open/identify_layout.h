// Recognition of a document's layout from its signatures.
#pragma once

#include <cstdint>

struct ProcRecord;

// Sets generation, and layoutCode when a signature matches. 0 recognised, 1 not.
std::int16_t IdentifyLayout(ProcRecord* proc);
