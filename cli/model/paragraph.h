// A finished paragraph as the assembler hands it on: what it looks like and
// its runs of text, and the listener that takes body and region paragraphs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pfsfilter.h"

namespace pfsconv {

constexpr int kAlignJustify = 100;  // ours: the filter has no code for it

// Our span attribute bits, one per host attribute: 32 sets in all.
enum : unsigned {
  kBold = 1,
  kItalic = 2,
  kUnderline = 4,
  kSuper = 8,
  kSub = 16,
  kAttributeSets = 32,
};

// A run of text with the same attributes, its text in the assembler's
// buffer, valid while the listener has it.
struct Run {
  unsigned attrs = 0;
  std::string_view text;  // UTF-8, with '\t' for each tab
  bool note = false;      // a command that brings what cannot be converted
};

// The tab stops in force, shared by every paragraph until they change.
using TabStops = std::shared_ptr<const std::vector<TabStopRecord>>;

struct ParagraphLook {
  int align = VW_ALIGN_LEFT;
  std::int32_t left = 0;  // twips from the left margin
  std::int32_t first = 0;
  std::int32_t marginLeft = 0;  // the document's margins for the paragraph, twips
  std::int32_t marginRight = 0;
  std::int32_t spacing = 240;
  TabStops tabs;  // never null
};

// A paragraph kept whole, as a header's or a footer's are.
struct StoredParagraph {
  struct StoredRun {
    unsigned attrs;
    std::string text;
    bool note;
  };
  ParagraphLook look;
  std::vector<StoredRun> runs;
};

class ParagraphListener {
 public:
  virtual ~ParagraphListener() = default;
  // A body paragraph, or a piece of one that a page break inside it split.
  virtual void BodyParagraph(const ParagraphLook& look, bool breakBefore,
                             std::span<const Run> runs) = 0;
  // A paragraph of the header or the footer.
  virtual void RegionParagraph(bool footer, const ParagraphLook& look,
                               std::span<const Run> runs) = 0;
};

}  // namespace pfsconv
