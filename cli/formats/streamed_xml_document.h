// What the package writers that stream their body share: a document whose
// XML goes out in pieces as it is made, each a piece's worth, so that what
// waits in memory stays small whatever the document's length.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "formats/xml_writer.h"
#include "model/text_document.h"

namespace pfsconv {

class StreamedXmlDocument : public TextDocument {
 public:
  // Takes a part's XML in pieces.
  using Output = std::function<void(std::string_view)>;

 protected:
  // Hands on what `out` holds once it is a piece's worth, or with `all`
  // whatever it holds.
  static void PassOn(XmlWriter& out, const Output& take, bool all = false) {
    if (out.str().empty() || (!all && out.str().size() < kPiece)) return;
    take(out.str());
    out.str().clear();
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
};

}  // namespace pfsconv
