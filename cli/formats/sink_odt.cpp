// An OpenDocument text package: libodfgen writes the streams, deflated as
// they come and zipped at the end.
#include "formats/odt_package.h"
#include "formats/sinks.h"

namespace pfsconv {
namespace {

class OdtSink : public Sink {
 public:
  explicit OdtSink(const Typeface& face) : face_(face) { package_.Attach(generator_); }
  librevenge::RVNGTextInterface& document() override { return relay_; }
  bool finish(std::ostream& out, std::string& error) override { return package_.Write(out, error); }

 private:
  const Typeface& face_;
  OdtPackage package_{face_};
  OdtGenerator generator_;
  OdfRelay relay_{generator_};
};

}  // namespace

std::unique_ptr<Sink> MakeOdtSink(const Typeface& face) { return std::make_unique<OdtSink>(face); }

}  // namespace pfsconv
