// How the user wants the outputs to look, the same for every document of a
// run: the options set it, the document formats follow it.
#pragma once

#include <string>

namespace pfsconv {

enum class Paper { Letter, A4 };

struct Look {
  bool proportional = false;    // a proportional font instead of the monospaced one
  Paper paper = Paper::Letter;  // the page, before the widest line widens it
  bool textLayout = false;      // text laid out as printed, not a paragraph a line
  bool plainPdf = false;        // PDF without what PDF/A-2u adds
  std::string language;         // BCP 47; empty: undetermined ("und")
};

// A BCP 47 tag as the outputs' metadata can carry it: letters, digits and
// hyphens, at most 35 of them.
inline bool IsLanguageTag(const std::string& tag) {
  bool ok = !tag.empty() && tag.size() <= 35;
  for (char c : tag) {
    ok = ok &&
         ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
  }
  return ok;
}

// The paper upright, in inches.
struct PaperSize {
  double width, height;
};
inline constexpr PaperSize SizeOf(Paper paper) {
  return paper == Paper::A4 ? PaperSize{210 / 25.4, 297 / 25.4} : PaperSize{8.5, 11.0};
}
// The paper of a page too wide for the upright one: next to Letter, the
// 14 7/8 by 11 inch fanfold that a wide-carriage printer took; A4 turned.
inline constexpr PaperSize WideSizeOf(Paper paper) {
  return paper == Paper::A4 ? PaperSize{297 / 25.4, 210 / 25.4} : PaperSize{14.875, 11.0};
}

}  // namespace pfsconv
