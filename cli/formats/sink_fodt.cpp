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
  // The XML goes to `out` as the generator writes it, at endDocument;
  // without begin() it is kept for finish().
  void begin(std::ostream& out) override { out_ = &out; }
  librevenge::RVNGTextInterface& document() override { return relay_; }
  bool finish(std::ostream& out, std::string& error) override {
    return WriteAll(out, kept_, error);
  }

 private:
  void Take(std::string_view xml) {
    if (out_ == nullptr) {
      kept_ += xml;
    } else {
      out_->write(xml.data(), static_cast<std::streamsize>(xml.size()));
    }
  }

  const Typeface& face_;
  std::ostream* out_ = nullptr;
  std::string kept_;
  OdfXmlStream stream_{face_, [this](std::string_view xml) { Take(xml); }};
  OdtGenerator generator_;
  OdfRelay relay_{generator_};
};

}  // namespace

std::unique_ptr<Sink> MakeFodtSink(const Typeface& face) {
  return std::make_unique<FodtSink>(face);
}

}  // namespace pfsconv
