// The OpenDocument text as one flat XML file.
#include "formats/odt_package.h"
#include "formats/sinks.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

class FodtSink : public Sink {
 public:
  explicit FodtSink(const Typeface& face) : face_(face) {
    generator_.addDocumentHandler(&stream_, ODF_FLAT_XML);
  }
  librevenge::RVNGTextInterface& document() override { return relay_; }
  bool finish(std::ostream& out, std::string& error) override {
    return WriteAll(out, WithNamedParagraphStyles(stream_.xml()), error);
  }

 private:
  const Typeface& face_;
  OdfXmlStream stream_{face_};
  OdtGenerator generator_;
  OdfRelay relay_{generator_};
};

}  // namespace

std::unique_ptr<Sink> MakeFodtSink(const Typeface& face) {
  return std::make_unique<FodtSink>(face);
}

}  // namespace pfsconv
