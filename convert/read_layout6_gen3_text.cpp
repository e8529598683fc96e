#include "convert/read_layout6_gen3_text.h"

// Placeholder until this reader lands.
std::int16_t ReadLayout6Gen3Text(FileBuffer*, ProcRecord*) { return 0; }
