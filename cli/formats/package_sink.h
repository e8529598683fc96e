// What the sinks of the packages whose body streams share: the document
// they are played into, made with the sink's face, and the scratch where
// the deflated bytes of their members wait until the package is written.
#pragma once

#include <utility>

#include "formats/sinks.h"
#include "formats/zip_scratch.h"

namespace pfsconv {

template <typename Document>
class PackageSink : public Sink {
 public:
  TextDocument& document() override { return document_; }

 protected:
  // `arguments` follow the face in the document's constructor (its outputs,
  // which may name members of the sink made after this).
  template <typename... Arguments>
  explicit PackageSink(const SinkSettings& settings, Arguments&&... arguments)
      : scratch_(settings.threads),
        document_(settings.face, std::forward<Arguments>(arguments)...) {}

  ZipScratch scratch_;
  Document document_;
};

}  // namespace pfsconv
