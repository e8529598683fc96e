// A document builder in front of a sink.
#include "formats/document_writer.h"

#include "model/document_builder.h"

namespace pfsconv {
namespace {

class DocumentWriter : public Writer {
 public:
  DocumentWriter(const WriterSettings& settings, std::unique_ptr<Sink> (*makeSink)(const Typeface&))
      : builder_(settings.codePage, settings.commands, SizeOf(settings.look.paper).width,
                 SizeOf(settings.look.paper).height),
        title_(settings.title),
        language_(settings.look.language),
        face_(ChooseTypeface(settings.look.proportional)),
        makeSink_(makeSink),
        stopped_(settings.stopped) {}

  FilterOutput& calls(std::ostream& /*out*/) override { return builder_; }

  bool finish(std::ostream& out, std::string& error) override {
    std::unique_ptr<Sink> sink = makeSink_(face_);
    sink->begin(out);
    if (!builder_.Play(sink->document(), title_, language_, stopped_)) {
      error = "stopped";
      return false;
    }
    return sink->finish(out, error);
  }

 private:
  DocumentBuilder builder_;
  std::string title_;
  std::string language_;
  const Typeface& face_;
  std::unique_ptr<Sink> (*makeSink_)(const Typeface&);
  bool (*stopped_)();
};

}  // namespace

std::unique_ptr<Writer> MakeDocumentWriter(const WriterSettings& settings,
                                           std::unique_ptr<Sink> (*makeSink)(const Typeface&)) {
  return std::make_unique<DocumentWriter>(settings, makeSink);
}

}  // namespace pfsconv
