#include "convert/read_layout13_text.h"

// Placeholder until this reader lands.
std::int16_t ReadLayout13Text(FileBuffer*, ProcRecord*) { return 0; }
