// A document format's writer: the TextDocument that the document is played
// into, and the finished bytes it writes at the end.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "model/text_document.h"

namespace pfsconv {

class Sink {
 public:
  virtual ~Sink() = default;
  // Called before the document is played: a format whose bytes follow the
  // calls one to one may write them to `out` as they come.
  virtual void begin(std::ostream& /*out*/) {}
  // Whether the sink's bytes depend on the whole document (the page is as
  // wide as its widest line), whose body is then spooled until its end; a
  // sink that reads only the text and the page regions does without.
  virtual bool wholeDocument() const { return true; }
  // What the document is played into, from Begin to End.
  virtual TextDocument& document() = 0;
  // Writes the finished output; false with a message when that fails.
  virtual bool finish(std::ostream& out, std::string& error) = 0;
};

}  // namespace pfsconv
