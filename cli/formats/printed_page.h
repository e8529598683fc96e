// The pages of a document as its printer made them, the one page model of
// every format that shows the printed page: ten characters to the inch, six
// lines to the inch, each row of the page its text and the marks of its
// characters.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "model/text_document.h"

namespace pfsconv {

constexpr double kColumnsPerInch = 10;  // a character is a tenth of an inch
constexpr double kRowsPerInch = 6;      // a single-spaced line is a sixth

// A character of a note, besides the attribute bits of model/paragraph.h.
constexpr unsigned kNoteMark = 64;

// A row of a page: its text (a character a column, spaces where nothing is
// printed) and a mark for each character but a space, in their order: the
// attribute bits, and kNoteMark on a note's characters and brackets.
struct PrintedLine {
  std::string text;
  std::string marks;
};

// Characters of UTF-8 text but its spaces, tabs and line ends: those that
// carry a mark.
inline std::size_t Shown(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) {
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != ' ' && c != '\t' && c != '\n';
  }
  return n;
}

class PrintedPages {
 public:
  virtual ~PrintedPages() = default;
  // A page, its rows from the top of the text area: the header, a blank
  // row, the body, blank rows down to the footer, a blank row, the footer.
  virtual void Page(std::span<const PrintedLine> rows) = 0;
};

// The document laid out into `pages`, a page at a time; the last comes at
// End().
std::unique_ptr<TextDocument> MakePageLayout(PrintedPages& pages);

}  // namespace pfsconv
