#include "convert/read_layout6_gen2_text.h"

// Placeholder until this reader lands.
std::int16_t ReadLayout6Gen2Text(FileBuffer*, ProcRecord*) { return 0; }
