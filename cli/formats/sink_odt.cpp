// An OpenDocument text package. content.xml's body is deflated as it comes;
// its head, whose automatic styles are known only at the end, is deflated
// apart then, as it is written, and put in front of it. The other streams are small and made
// at the end.
#include "formats/odt_text_generator.h"
#include "formats/sinks.h"
#include "formats/zip_writer.h"

namespace pfsconv {
namespace {

class OdtSink : public Sink {
 public:
  explicit OdtSink(const SinkSettings& settings)
      : scratch_(settings.threads),
        generator_(settings.face, false, [this](std::string_view xml) { content_.Append(xml); }) {}
  TextDocument& document() override { return generator_; }
  bool finish(std::ostream& out, std::string& error) override {
    content_.Prepend([this](const ZipMember::Pieces& take) { generator_.contentHead(take); });
    ZipMember mimetype("mimetype", "application/vnd.oasis.opendocument.text", true);
    ZipMember manifest("META-INF/manifest.xml", OdtTextGenerator::manifest());
    ZipMember styles("styles.xml", generator_.styles());
    ZipMember meta("meta.xml", generator_.meta());
    ZipMember settings("settings.xml", OdtTextGenerator::settings());
    return WriteZip({&mimetype, &manifest, &content_, &styles, &meta, &settings}, out, error);
  }

 private:
  ZipScratch scratch_;
  ZipMember content_{"content.xml", scratch_};
  OdtTextGenerator generator_;
};

}  // namespace

std::unique_ptr<Sink> MakeOdtSink(const SinkSettings& settings) {
  return std::make_unique<OdtSink>(settings);
}

}  // namespace pfsconv
