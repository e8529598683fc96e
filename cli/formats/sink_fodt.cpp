// The OpenDocument text as one flat XML file. Its head, with the automatic
// styles, is known only at the end, so the body is kept until then: deflated
// as it comes, and inflated into the output after the head.
#include "formats/odt_text_generator.h"
#include "formats/sinks.h"
#include "formats/write_all.h"
#include "formats/zip_writer.h"

namespace pfsconv {
namespace {

class FodtSink : public Sink {
 public:
  explicit FodtSink(const SinkSettings& settings)
      : scratch_(settings.threads),
        generator_(settings.face, true, [this](std::string_view xml) { body_.Append(xml); }) {}
  TextDocument& document() override { return generator_; }
  bool finish(std::ostream& out, std::string& error) override {
    body_.Close();
    if (body_.failed()) {
      error = "cannot compress the document's body";
      return false;
    }
    bool written = true;
    generator_.flatHead(
        [&](std::string_view xml) { written = written && WriteAll(out, xml, error); });
    if (!written) return false;
    return body_.Read([&](std::string_view xml) { written = written && WriteAll(out, xml, error); },
                      error) &&
           written;
  }

 private:
  ZipScratch scratch_;
  ZipMember body_{"body", scratch_};
  OdtTextGenerator generator_;
};

}  // namespace

std::unique_ptr<Sink> MakeFodtSink(const SinkSettings& settings) {
  return std::make_unique<FodtSink>(settings);
}

}  // namespace pfsconv
