// For formats that lose tab stops and runs of spaces (EPUB): the text is
// set in a monospaced font at ten characters to the inch, so a tab becomes
// the no-break spaces that reach its stop (left or decimal, from the
// paragraph's tab stops, else every half inch), and a space at the start of
// a line or after another space a no-break space. A line that the reader
// wraps by itself throws later tabs on it off. The target gets each run
// with its text so spaced, a note's too.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/text_document.h"

namespace pfsconv {

class TabsAsSpaces : public TextDocument {
 public:
  explicit TabsAsSpaces(TextDocument& target) : target_(target) {}

  void Begin(const DocumentInfo& info, const PageLayout& page) override {
    target_.Begin(info, page);
  }
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override;
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override;
  void End() override { target_.End(); }

 private:
  struct Spaced {
    std::vector<std::string> text;  // of each run
    std::vector<Run> runs;
  };
  static void Space(const ParagraphFormat& format, std::span<const Run> runs, Spaced& out);

  TextDocument& target_;
  Spaced spaced_;
};

}  // namespace pfsconv
