// Large documents of ordinary prose for each layout family, written the way
// the word processors write them: lines filled to the right margin and
// wrapped, paragraphs with first-line and block indents, blank lines, words
// in bold, underline, italic, superscript and subscript, embedded commands,
// a stray '*' that opens none, tab-separated table rows, and in generation 3
// ruler lines and page-break lines. The same size always gives the same
// bytes, so the benchmarks and the output-call hash test read one document.
//
//   ByteVec file = BenchDocument(kBenchFamilies[0], 16 << 20);
#pragma once

#include <cstddef>

#include "kit/document_builder.h"

// One layout family and the layout that stands for it.
struct BenchFamily {
  const char* name;
  int layout;             // 1 to 6
  char generation = '3';  // layout 6 only: '3' or '2'
};

inline constexpr BenchFamily kBenchFamilies[] = {
    {"layouts1to3", 1, '3'},
    {"layouts4to5", 4, '3'},
    {"layout6gen2", 6, '2'},
    {"layout6gen3", 6, '3'},
};

// The dense mix: a styled run in one word of eleven, a command, a stray '*',
// a footnote mark, a hard space or an accented letter in nearly every
// paragraph, and table rows. The plain mix is mostly plain prose: one styled
// run in a hundred words, a few headings, nothing else.
enum class BenchProse { kDense, kPlain };

// The description, header lines, margins and tab stops included, with a
// body that brings the whole file to at least `size` bytes (a few hundred
// more at most). Layouts 2, 3 and 5 are written in their own codings too.
DocumentSpec BenchDocumentSpec(const BenchFamily& family, std::size_t size,
                               BenchProse prose = BenchProse::kDense);

// The whole file.
ByteVec BenchDocument(const BenchFamily& family, std::size_t size,
                      BenchProse prose = BenchProse::kDense);
