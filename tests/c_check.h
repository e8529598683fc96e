/* CHECK(condition) for the C host tests: on failure, says which line and
 * ends main with 1. */
#ifndef PFS_TESTS_C_CHECK_H
#define PFS_TESTS_C_CHECK_H

#include <stdio.h>

#define CHECK(c)                                         \
  do {                                                   \
    if (!(c)) {                                          \
      fprintf(stderr, "%d: failed: %s\n", __LINE__, #c); \
      return 1;                                          \
    }                                                    \
  } while (0)

#endif
