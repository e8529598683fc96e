// The OpenDocument text as one flat XML file. Its head, with the automatic
// styles, is known only at the end, so the body is kept until then: deflated
// as it comes, and inflated into the output after the head.
#include "formats/odt_text_generator.h"
#include "formats/package_sink.h"
#include "formats/sinks.h"
#include "formats/write_all.h"
#include "formats/zip_writer.h"

namespace pfsconv {
namespace {

class FodtSink : public PackageSink<OdtTextGenerator> {
 public:
  explicit FodtSink(const SinkSettings& settings)
      : PackageSink(settings, true, [this](std::string_view xml) { body_.Append(xml); }) {}
  bool finish(std::ostream& out, std::string& error) override {
    body_.Close();
    if (body_.failed()) {
      error = "cannot compress the document's body";
      return false;
    }
    bool written = true;
    document_.flatHead(
        [&](std::string_view xml) { written = written && WriteAll(out, xml, error); });
    if (!written) return false;
    return body_.Read([&](std::string_view xml) { written = written && WriteAll(out, xml, error); },
                      error) &&
           written;
  }

 private:
  ZipMember body_{"body", scratch_};
};

}  // namespace

std::unique_ptr<Sink> MakeFodtSink(const SinkSettings& settings) {
  return std::make_unique<FodtSink>(settings);
}

}  // namespace pfsconv
