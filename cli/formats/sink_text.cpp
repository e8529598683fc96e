// Plain text, a paragraph a line, written by librevenge's text generator.
#include <librevenge-generators/librevenge-generators.h>

#include "formats/sinks.h"
#include "formats/text_relay.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

class TextSink : public Sink {
 public:
  librevenge::RVNGTextInterface& document() override { return relay_; }
  bool finish(std::ostream& out, std::string& error) override {
    return WriteAll(out, std::string_view(text_.cstr(), text_.size()), error);
  }

 private:
  librevenge::RVNGString text_;
  librevenge::RVNGTextTextGenerator generator_{text_};
  // The generator prints a region where it is opened; the footer belongs last.
  ReadingOrderRelay relay_{generator_};
};

}  // namespace

std::unique_ptr<Sink> MakeTextSink(const Typeface& /*face*/) {
  return std::make_unique<TextSink>();
}

}  // namespace pfsconv
