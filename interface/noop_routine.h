// The filter's own do-nothing output routine. Calling a function through a
// pointer of another type is undefined, so there is one of each slot's type.
#pragma once

#include "pfsfilter.h"

// The no-op of the given slot's type, for slots 1 to 65.
VwSoRoutine NoOpRoutine(int slot);
