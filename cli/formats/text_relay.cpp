// The call recorder and the relay that puts header and footer in reading order.
#include "formats/text_relay.h"

namespace pfsconv {

void CallRecorder::Replay(librevenge::RVNGTextInterface& to) const {
  for (const auto& call : calls_) call(to);
}

void ReadingOrderRelay::setDocumentMetaData(const librevenge::RVNGPropertyList& props) {
  if (started_) {
    target().setDocumentMetaData(Metadata(props));
  } else {
    metadata_ = props;
  }
}

void ReadingOrderRelay::startDocument(const librevenge::RVNGPropertyList& props) {
  target().startDocument(props);
  started_ = true;
  target().setDocumentMetaData(Metadata(metadata_));
}

void ReadingOrderRelay::closePageSpan() {
  footer_.Replay(target());
  footer_.Clear();
  target().closePageSpan();
}

void ReadingOrderRelay::endDocument() {
  // A footer whose page span was never closed still belongs at the end.
  footer_.Replay(target());
  footer_.Clear();
  in_footer_ = false;
  target().endDocument();
}

librevenge::RVNGTextInterface& ReadingOrderRelay::out() {
  if (in_footer_) return footer_;
  return target();
}

}  // namespace pfsconv
