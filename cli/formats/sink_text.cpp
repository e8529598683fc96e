// Plain text, a paragraph a line, written as each paragraph closes.
#include <ostream>
#include <string>

#include "formats/footer_at_end.h"
#include "formats/sinks.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

// A line end after each paragraph, a tab for each tab, a note in brackets
// where it stands; no metadata. Passed on to the output in blocks as it
// comes.
class PlainText : public TextDocument {
 public:
  // Where the text goes as it comes; without it, all of it waits for text().
  void StreamTo(std::ostream& out) { out_ = &out; }
  // The text not yet passed to the stream.
  const std::string& text() const { return text_; }

  void Begin(const DocumentInfo&, const PageLayout&) override {}
  void Region(RegionKind, std::span<const RegionParagraph>) override {}
  void Paragraph(const ParagraphFormat&, bool, std::span<const Run> runs) override {
    for (const Run& run : runs) {
      if (run.note) {
        text_ += '[';
        text_ += run.text;
        text_ += ']';
      } else {
        text_ += run.text;
      }
    }
    text_ += '\n';
    if (out_ != nullptr && text_.size() >= kBlock) {
      out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
      text_.clear();
    }
  }
  void End() override {}

 private:
  static constexpr std::size_t kBlock = 64 << 10;
  std::string text_;
  std::ostream* out_ = nullptr;
};

class TextSink : public Sink {
 public:
  void begin(std::ostream& out) override { text_.StreamTo(out); }
  bool wholeDocument() const override { return false; }
  TextDocument& document() override { return inOrder_; }
  bool finish(std::ostream& out, std::string& error) override {
    return WriteAll(out, text_.text(), error);
  }

 private:
  PlainText text_;
  FooterAtEnd inOrder_{text_};
};

}  // namespace

std::unique_ptr<Sink> MakeTextSink(const SinkSettings& /*settings*/) {
  return std::make_unique<TextSink>();
}

}  // namespace pfsconv
