// An OpenDocument text package. content.xml's body is deflated as it comes;
// its head, whose automatic styles are known only at the end, is deflated
// apart then, as it is written, and put in front of it. The other streams are small and made
// at the end.
#include "formats/odt_text_generator.h"
#include "formats/package_sink.h"
#include "formats/sinks.h"
#include "formats/zip_writer.h"

namespace pfsconv {
namespace {

class OdtSink : public PackageSink<OdtTextGenerator> {
 public:
  explicit OdtSink(const SinkSettings& settings)
      : PackageSink(settings, false, [this](std::string_view xml) { content_.Append(xml); }) {}
  bool finish(std::ostream& out, std::string& error) override {
    content_.Prepend([this](const ZipMember::Pieces& take) { document_.contentHead(take); });
    ZipMember mimetype("mimetype", "application/vnd.oasis.opendocument.text", true);
    ZipMember manifest("META-INF/manifest.xml", OdtTextGenerator::manifest());
    ZipMember styles("styles.xml", document_.styles());
    ZipMember meta("meta.xml", document_.meta());
    ZipMember settings("settings.xml", OdtTextGenerator::settings());
    return WriteZip({&mimetype, &manifest, &content_, &styles, &meta, &settings}, out, error);
  }

 private:
  ZipMember content_{"content.xml", scratch_};
};

}  // namespace

std::unique_ptr<Sink> MakeOdtSink(const SinkSettings& settings) {
  return std::make_unique<OdtSink>(settings);
}

}  // namespace pfsconv
