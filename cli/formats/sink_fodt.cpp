// The OpenDocument text as one flat XML file.
#include "formats/odt_package.h"
#include "formats/sinks.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

class FodtSink : public Sink {
 public:
  FodtSink() { generator_.addDocumentHandler(&stream_, ODF_FLAT_XML); }
  librevenge::RVNGTextInterface& document() override { return relay_; }
  bool finish(std::ostream& out, std::string& error) override {
    return WriteAll(out, stream_.xml(), error);
  }

 private:
  OdfXmlStream stream_;
  OdtGenerator generator_;
  OdfRelay relay_{generator_};
};

}  // namespace

std::unique_ptr<Sink> MakeFodtSink() { return std::make_unique<FodtSink>(); }

}  // namespace pfsconv
