// A librevenge text interface that takes every call and does nothing with
// it, for generators that read only a few.
#pragma once

#include <librevenge/librevenge.h>

#include "formats/text_calls.h"

namespace pfsconv {

class NullText : public librevenge::RVNGTextInterface {
 public:
#define PFSCONV_IGNORE_P(name) \
  void name(const librevenge::RVNGPropertyList&) override {}
#define PFSCONV_IGNORE_V(name) \
  void name() override {}
#define PFSCONV_IGNORE_S(name) \
  void name(const librevenge::RVNGString&) override {}
  PFSCONV_TEXT_CALLS(PFSCONV_IGNORE_P, PFSCONV_IGNORE_V, PFSCONV_IGNORE_S)
#undef PFSCONV_IGNORE_P
#undef PFSCONV_IGNORE_V
#undef PFSCONV_IGNORE_S
};

}  // namespace pfsconv
