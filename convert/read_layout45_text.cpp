#include "convert/read_layout45_text.h"

// Placeholder until this reader lands.
std::int16_t ReadLayout45Text(FileBuffer*, ProcRecord*) { return 0; }
