// A standalone HTML5 page, from our own generator.
#include "formats/html_generator.h"
#include "formats/sinks.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

// Plays the document into the HTML generator, which is given the output stream in begin and again
// in finish, so it has one even if begin was not called; WriteAll then writes what html() holds
// and decides success.
class HtmlSink : public Sink {
 public:
  explicit HtmlSink(const Typeface& face) : generator_(face) {}
  void begin(std::ostream& out) override { generator_.StreamTo(out); }
  TextDocument& document() override { return generator_; }
  bool finish(std::ostream& out, std::string& error) override {
    generator_.StreamTo(out);
    return WriteAll(out, generator_.html(), error);
  }

 private:
  HtmlTextGenerator generator_;
};

}  // namespace

std::unique_ptr<Sink> MakeHtmlSink(const SinkSettings& settings) {
  return std::make_unique<HtmlSink>(settings.face);
}

}  // namespace pfsconv
