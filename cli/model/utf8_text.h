// A document interface that also takes text as the UTF-8 bytes where they
// lie, '\t' standing for a tab: a generator that prints text as it is
// spares a string made and checked for each piece.
#pragma once

#include <string_view>

namespace pfsconv {

class Utf8Text {
 public:
  virtual ~Utf8Text() = default;
  virtual void insertUtf8(std::string_view text) = 0;
};

}  // namespace pfsconv
