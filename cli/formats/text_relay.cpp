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

void ReadingOrderRelay::openComment(const librevenge::RVNGPropertyList&) {
  in_comment_ = true;
  out().insertText("[");
}

void ReadingOrderRelay::closeComment() {
  out().insertText("]");
  in_comment_ = false;
}

void ReadingOrderRelay::openParagraph(const librevenge::RVNGPropertyList& props) {
  if (!in_comment_) out().openParagraph(props);
}

void ReadingOrderRelay::closeParagraph() {
  if (!in_comment_) out().closeParagraph();
}

void ReadingOrderRelay::openSpan(const librevenge::RVNGPropertyList& props) {
  if (!in_comment_) out().openSpan(props);
}

void ReadingOrderRelay::closeSpan() {
  if (!in_comment_) out().closeSpan();
}

librevenge::RVNGTextInterface& ReadingOrderRelay::out() {
  if (in_footer_) return footer_;
  return target();
}

}  // namespace pfsconv
