// An EPUB 3 book, from our own writer: the relays put the header and footer
// in reading order and the tabs into spaces, which the writer lays out as
// the sections of the book.
#include "formats/epub_book_writer.h"
#include "formats/rvng_bridge.h"
#include "formats/sinks.h"
#include "formats/text_relay.h"

namespace pfsconv {
namespace {

class EpubSink : public Sink {
 public:
  explicit EpubSink(const Typeface& face) : writer_(face) {}
  TextDocument& document() override { return bridge_; }
  bool finish(std::ostream& out, std::string& error) override { return writer_.Write(out, error); }

 private:
  EpubBookWriter writer_;
  ReadingOrderRelay relay_{writer_};
  TabsAsSpacesRelay spaced_{relay_};
  RvngBridge bridge_{spaced_};
};

}  // namespace

std::unique_ptr<Sink> MakeEpubSink(const Typeface& face) {
  return std::make_unique<EpubSink>(face);
}

}  // namespace pfsconv
