// Plain text, a paragraph a line, written as each paragraph closes.
#include <ostream>
#include <string>

#include "formats/null_text.h"
#include "formats/sinks.h"
#include "formats/text_relay.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

// The text of the calls, as librevenge's text generator prints it (a line
// end after each paragraph and at each line break, a tab for each tab; no
// regions of the page, no metadata), but passed on to the output in blocks
// as it comes instead of held to the end.
class PlainTextGenerator : public NullText {
 public:
  // Where the text goes as it comes; without it, all of it waits for text().
  void StreamTo(std::ostream& out) { out_ = &out; }
  // The text not yet passed to the stream.
  const std::string& text() const { return text_; }

  void closeParagraph() override {
    text_ += '\n';
    if (out_ != nullptr && text_.size() >= kBlock) {
      out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
      text_.clear();
    }
  }
  void insertTab() override { text_ += '\t'; }
  void insertText(const librevenge::RVNGString& text) override {
    text_.append(text.cstr(), text.size());
  }
  void insertSpace() override { text_ += ' '; }
  void insertLineBreak() override { text_ += '\n'; }

 private:
  static constexpr std::size_t kBlock = 64 << 10;
  std::string text_;
  std::ostream* out_ = nullptr;
};

class TextSink : public Sink {
 public:
  void begin(std::ostream& out) override { generator_.StreamTo(out); }
  librevenge::RVNGTextInterface& document() override { return relay_; }
  bool finish(std::ostream& out, std::string& error) override {
    return WriteAll(out, generator_.text(), error);
  }

 private:
  PlainTextGenerator generator_;
  // The generator prints a region where it is opened; the footer belongs last.
  ReadingOrderRelay relay_{generator_};
};

}  // namespace

std::unique_ptr<Sink> MakeTextSink(const Typeface& /*face*/) {
  return std::make_unique<TextSink>();
}

}  // namespace pfsconv
