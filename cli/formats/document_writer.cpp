// A document player in front of a sink.
#include "formats/document_writer.h"

#include "model/document_player.h"

namespace pfsconv {
namespace {

class DocumentWriter : public Writer {
 public:
  DocumentWriter(const WriterSettings& settings,
                 std::unique_ptr<Sink> (*makeSink)(const SinkSettings&))
      : sink_(makeSink({ChooseTypeface(settings.look.proportional), settings.threads})),
        wholeDocument_(sink_->wholeDocument()),
        spool_(settings.codePage, settings.commands, settings.readAgain),
        player_(settings.codePage, settings.commands, sink_->document(), Played(settings)) {
    if (wholeDocument_) spool_.Open();
  }

  // A format that needs the whole document first reads it once with its
  // body spooled; the spool reads it again where its file fails.
  FilterOutput& calls(std::ostream& out) override {
    out_ = &out;
    return player_.calls();
  }

  bool finish(std::ostream& out, std::string& error) override {
    if (out_ == nullptr) out_ = &out;
    if (!player_.Finish()) {
      error = player_.failure().empty() ? "stopped" : player_.failure();
      return false;
    }
    return sink_->finish(out, error);
  }

 private:
  PlayerSettings Played(const WriterSettings& settings) {
    PlayerSettings played;
    played.title = settings.title;
    played.origin = settings.origin;
    played.language = settings.look.language;
    played.paperWidth = SizeOf(settings.look.paper).width;
    played.paperHeight = SizeOf(settings.look.paper).height;
    played.widePaperWidth = WideSizeOf(settings.look.paper).width;
    played.widePaperHeight = WideSizeOf(settings.look.paper).height;
    played.stopped = settings.stopped;
    if (wholeDocument_) played.spool = &spool_;
    // The sink begins once the document is known to open.
    played.opening = [this] {
      if (out_ != nullptr) sink_->begin(*out_);
    };
    return played;
  }

  std::unique_ptr<Sink> sink_;
  bool wholeDocument_;
  ParagraphSpool spool_;
  DocumentPlayer player_;
  std::ostream* out_ = nullptr;
};

}  // namespace

std::unique_ptr<Writer> MakeDocumentWriter(const WriterSettings& settings,
                                           std::unique_ptr<Sink> (*makeSink)(const SinkSettings&)) {
  return std::make_unique<DocumentWriter>(settings, makeSink);
}

}  // namespace pfsconv
