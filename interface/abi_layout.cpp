// The records a host shares with the filter have fixed sizes and offsets;
// these checks keep every build honest about them.
#include <cstddef>

#include "pfsfilter.h"

static_assert(sizeof(FileIdInfo) == 26);
static_assert(offsetof(FileIdInfo, recordKind) == 0);
static_assert(offsetof(FileIdInfo, version) == 2);
static_assert(offsetof(FileIdInfo, typeName) == 4);

static_assert(sizeof(TabStopRecord) == 12);
static_assert(offsetof(TabStopRecord, kind) == 0);
static_assert(offsetof(TabStopRecord, alignChar) == 2);
static_assert(offsetof(TabStopRecord, third) == 4);
static_assert(offsetof(TabStopRecord, gap) == 6);
static_assert(offsetof(TabStopRecord, position) == 8);

// The host's words sit between its routines; on a 32-bit build the routines
// are at 4, 12 and 16.
static_assert(offsetof(HostFile, hostWord0) == 0);
static_assert(offsetof(HostFile, read) == sizeof(void*));
static_assert(offsetof(HostFile, hostWord1) == 2 * sizeof(void*));
static_assert(offsetof(HostFile, seek) == 3 * sizeof(void*));
static_assert(offsetof(HostFile, tell) == 4 * sizeof(void*));

static_assert(sizeof(FilterRoutineTable) == 19 * sizeof(VwRoutine));
static_assert(sizeof(VwHostWord) == sizeof(void*));
