// The file types the filter reads: the ids a host names them by, and their names.
#pragma once

#include <cstdint>

#include "pfsfilter.h"

struct FileType {
  std::int16_t id;
  const char* name;
};

// In the order VwGetInfo lists the ids; an id not listed takes the last row.
inline constexpr FileType kFileTypeTable[] = {
    {VW_TYPE_WRITE_A, "PFS: WRITE A"},
    {VW_TYPE_WRITE_B, "PFS: WRITE B"},
    {VW_TYPE_PRO_WRITE_1, "Professional Write 1"},
    {VW_TYPE_PRO_WRITE_2, "Professional Write 2"},
    {VW_TYPE_WRITING_ASSISTANT, "IBM Writing Assistant"},
    {VW_TYPE_FIRST_CHOICE_2, "PFS: First Choice 2.0"},
    {VW_TYPE_FIRST_CHOICE_3, "PFS: First Choice 3.0"},
};
