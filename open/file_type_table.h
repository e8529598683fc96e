/*
 * Pairs numeric file type ids with their names in a constant table to be walked row by row.
 */
#pragma once

#include <cstdint>

struct FileType {
  std::int16_t id;
  const char* name;
};

inline constexpr FileType kFileTypeTable[] = {
    {1012, "PFS: WRITE A"},          {1013, "PFS: WRITE B"},
    {1014, "Professional Write 1"},  {1015, "Professional Write 2"},
    {1016, "IBM Writing Assistant"}, {1017, "PFS: First Choice 2.0"},
    {1058, "PFS: First Choice 3.0"},
};
