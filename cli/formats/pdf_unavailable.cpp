// Where neither cairo nor qpdf is built for the system (the Windows build),
// a PDF is refused with the reason instead of written.
#include "formats/sinks.h"

namespace pfsconv {
namespace {

class NoPdf : public Sink, TextDocument {
 public:
  TextDocument& document() override { return *this; }
  bool finish(std::ostream&, std::string& error) override {
    error = "this build of pfsconv writes no PDF (it has no cairo and qpdf)";
    return false;
  }

 private:
  void Begin(const DocumentInfo&, const PageLayout&) override {}
  void Region(RegionKind, std::span<const RegionParagraph>) override {}
  void Paragraph(const ParagraphFormat&, bool, std::span<const Run>) override {}
  void End() override {}
};

}  // namespace

std::unique_ptr<Sink> MakePdfSink(const SinkSettings&) { return std::make_unique<NoPdf>(); }
std::unique_ptr<Sink> MakePlainPdfSink(const SinkSettings&) { return std::make_unique<NoPdf>(); }

}  // namespace pfsconv
