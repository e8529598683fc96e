// An OpenDocument text package: libodfgen writes the streams, we zip them.
#include "formats/odt_package.h"
#include "formats/sinks.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

class OdtSink : public Sink {
 public:
  explicit OdtSink(const Typeface& face) : face_(face) { package_.Attach(generator_); }
  librevenge::RVNGTextInterface& document() override { return relay_; }
  bool finish(std::ostream& out, std::string& error) override {
    std::string bytes;
    return package_.Write(bytes, error) && WriteAll(out, bytes, error);
  }

 private:
  const Typeface& face_;
  OdtPackage package_{face_};
  OdtGenerator generator_;
  OdfRelay relay_{generator_};
};

}  // namespace

std::unique_ptr<Sink> MakeOdtSink(const Typeface& face) { return std::make_unique<OdtSink>(face); }

}  // namespace pfsconv
