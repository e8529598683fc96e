// Plain text, a paragraph a line, written as each paragraph closes.
#include <ostream>
#include <string>

#include "formats/null_text.h"
#include "formats/sinks.h"
#include "formats/write_all.h"
#include "model/utf8_text.h"

namespace pfsconv {
namespace {

// The text of the calls as librevenge's text generator prints it behind the
// reading-order relay: a line end after each paragraph and at each line
// break, a tab for each tab, the header where it stands and the footer
// moved to the end (at the page span's close), a comment in brackets where
// it stands; no metadata. Passed on to the output in blocks as it comes.
class PlainText : public NullText, public Utf8Text {
 public:
  // Where the text goes as it comes; without it, all of it waits for text().
  void StreamTo(std::ostream& out) { out_ = &out; }
  // The text not yet passed to the stream.
  const std::string& text() const { return text_; }

  void openFooter(const librevenge::RVNGPropertyList&) override { to_ = &footer_; }
  void closeFooter() override { to_ = &text_; }
  void closePageSpan() override { FooterHere(); }
  void endDocument() override {
    FooterHere();
    to_ = &text_;
  }
  void openComment(const librevenge::RVNGPropertyList&) override {
    *to_ += '[';
    comment_ = true;
  }
  void closeComment() override {
    *to_ += ']';
    comment_ = false;
  }
  // A comment's own paragraphs are part of the one it stands in.
  void closeParagraph() override {
    if (comment_) return;
    *to_ += '\n';
    if (out_ != nullptr && to_ == &text_ && text_.size() >= kBlock) {
      out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
      text_.clear();
    }
  }
  void insertTab() override { *to_ += '\t'; }
  void insertText(const librevenge::RVNGString& text) override {
    to_->append(text.cstr(), text.size());
  }
  void insertUtf8(std::string_view text) override { to_->append(text); }
  void insertSpace() override { *to_ += ' '; }
  void insertLineBreak() override { *to_ += '\n'; }

 private:
  void FooterHere() {
    text_ += footer_;
    footer_.clear();
  }

  static constexpr std::size_t kBlock = 64 << 10;
  std::string text_, footer_;
  std::string* to_ = &text_;
  bool comment_ = false;
  std::ostream* out_ = nullptr;
};

class TextSink : public Sink {
 public:
  void begin(std::ostream& out) override { text_.StreamTo(out); }
  bool wholeDocument() const override { return false; }
  librevenge::RVNGTextInterface& document() override { return text_; }
  bool finish(std::ostream& out, std::string& error) override {
    return WriteAll(out, text_.text(), error);
  }

 private:
  PlainText text_;
};

}  // namespace

std::unique_ptr<Sink> MakeTextSink(const Typeface& /*face*/) {
  return std::make_unique<TextSink>();
}

}  // namespace pfsconv
