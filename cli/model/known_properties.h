// A document interface that is told when properties come again: a
// paragraph's or a span's properties come with a number that stays theirs
// for as long as they are the same, so that a generator that reads them can
// keep what it read instead of reading them again.
#pragma once

#include <librevenge/librevenge.h>

#include <cstdint>

namespace pfsconv {

class KnownProperties {
 public:
  virtual ~KnownProperties() = default;
  // As openParagraph and openSpan; `id` (never 0) stands for these very
  // properties: the same id, the same properties.
  virtual void openKnownParagraph(const librevenge::RVNGPropertyList& props, std::uint32_t id) = 0;
  virtual void openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) = 0;
};

}  // namespace pfsconv
