// An output format: a librevenge text interface that the document is played
// into, and the finished bytes it writes at the end.
#pragma once

#include <librevenge/librevenge.h>

#include <memory>
#include <ostream>
#include <string>

namespace pfsconv {

enum class Format { Text, Odt, Fodt, Html, Epub, Raw, Trace };

class Sink {
 public:
  virtual ~Sink() = default;
  // The interface the document is played into, from startDocument to endDocument.
  virtual librevenge::RVNGTextInterface& document() = 0;
  // Writes the finished output; false with a message when that fails.
  virtual bool finish(std::ostream& out, std::string& error) = 0;
};

// A sink for every format but Trace, which the converter writes itself.
std::unique_ptr<Sink> MakeSink(Format format);

}  // namespace pfsconv
