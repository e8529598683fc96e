// An EPUB 3 book, from our own writer: the header stays at the top (where
// it names no section) and the footer moves to the end, the tabs become spaces, and the writer lays
// the text out as the sections of the book.
#include "formats/epub_book_writer.h"
#include "formats/footer_at_end.h"
#include "formats/sinks.h"
#include "formats/tabs_as_spaces.h"

namespace pfsconv {
namespace {

class EpubSink : public Sink {
 public:
  explicit EpubSink(const SinkSettings& settings) : writer_(settings.face, settings.threads) {}
  TextDocument& document() override { return spaced_; }
  bool finish(std::ostream& out, std::string& error) override { return writer_.Write(out, error); }

 private:
  EpubBookWriter writer_;
  FooterAtEnd inOrder_{writer_, true};
  TabsAsSpaces spaced_{inOrder_};
};

}  // namespace

std::unique_ptr<Sink> MakeEpubSink(const SinkSettings& settings) {
  return std::make_unique<EpubSink>(settings);
}

}  // namespace pfsconv
