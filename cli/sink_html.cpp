// A standalone HTML5 page, from our own generator.
#include "html_generator.h"
#include "sink_registry.h"

namespace pfsconv {
namespace {

class HtmlSink : public Sink {
 public:
  librevenge::RVNGTextInterface& document() override { return generator_; }
  bool finish(std::ostream& out, std::string& error) override {
    return WriteAll(out, generator_.html(), error);
  }

 private:
  HtmlTextGenerator generator_;
};

}  // namespace

std::unique_ptr<Sink> MakeHtmlSink() { return std::make_unique<HtmlSink>(); }

}  // namespace pfsconv
