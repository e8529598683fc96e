// The raw log of a document: a line for each element as it opens and closes
// and each piece of text, with its properties by their ODF names, indented
// by the open elements; into a string, so that documents can be logged side
// by side, and passed to a stream in blocks once one is given.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "model/text_document.h"

namespace pfsconv {

class RawWriter : public TextDocument {
 public:
  // The lines not yet passed to a stream.
  const std::string& log() const { return log_; }
  // Passes the lines written so far to `out`, and each further one as it
  // comes (in blocks), so that a long log is never held whole.
  void StreamTo(std::ostream& out);

  void Begin(const DocumentInfo& info, const PageLayout& page) override;
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override;
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override;
  void End() override;

 private:
  void Play(const ParagraphFormat& format, bool breakBefore, std::span<const Run> runs);
  void Line(std::string_view call, std::string_view arguments = {}, std::string_view more = {});
  void Text(std::string_view text) { Line("insertText", "text: ", text); }

  std::string log_;
  std::string props_;  // the line being made
  std::ostream* out_ = nullptr;
  int depth_ = 0;
};

}  // namespace pfsconv
