// The call log of the document interface: a line per call with its
// properties, indented by the open elements, as librevenge's raw generator
// prints it; into a string, so that documents can be logged side by side.
#pragma once

#include <librevenge/librevenge.h>

#include <ostream>
#include <string>
#include <string_view>

#include "formats/text_calls.h"

namespace pfsconv {

class RawTextGenerator : public librevenge::RVNGTextInterface {
 public:
  // The lines not yet passed to a stream.
  const std::string& log() const { return log_; }
  // Passes the lines written so far to `out`, and each further one as it
  // comes (in blocks), so that a long log is never held whole.
  void StreamTo(std::ostream& out);

#define PFSCONV_RAW_P(name)                                       \
  void name(const librevenge::RVNGPropertyList& props) override { \
    Line(#name, props.getPropString().cstr());                    \
  }
#define PFSCONV_RAW_V(name) \
  void name() override { Line(#name, ""); }
#define PFSCONV_RAW_S(name) \
  void name(const librevenge::RVNGString& text) override { Line(#name, "text: ", text.cstr()); }
  PFSCONV_TEXT_CALLS(PFSCONV_RAW_P, PFSCONV_RAW_V, PFSCONV_RAW_S)
#undef PFSCONV_RAW_P
#undef PFSCONV_RAW_V
#undef PFSCONV_RAW_S

 private:
  void Line(std::string_view call, std::string_view arguments, std::string_view more = {});

  std::string log_;
  std::ostream* out_ = nullptr;
  int depth_ = 0;
};

}  // namespace pfsconv
