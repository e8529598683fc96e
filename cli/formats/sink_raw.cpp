// The raw log of the document, in-process, so that raw runs side by side
// like every other format.
#include "formats/raw_writer.h"
#include "formats/sinks.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

class RawSink : public Sink {
 public:
  void begin(std::ostream& out) override { generator_.StreamTo(out); }
  TextDocument& document() override { return generator_; }
  bool finish(std::ostream& out, std::string& error) override {
    generator_.StreamTo(out);
    return WriteAll(out, generator_.log(), error);
  }

 private:
  RawWriter generator_;
};

}  // namespace

std::unique_ptr<Sink> MakeRawSink(const SinkSettings& /*settings*/) {
  return std::make_unique<RawSink>();
}

}  // namespace pfsconv
