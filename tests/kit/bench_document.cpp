#include "kit/bench_document.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Attribute bits as the record keeps them, beyond the three header styles.
constexpr std::uint8_t kSubscript = 8;
constexpr std::uint8_t kSuperscript = 16;

// A fixed generator, so that the bytes never depend on the library.
class Random {
 public:
  // The remainder lies between 0 and n - 1, so n must not be 0. Percent(30) is true for the values
  // 0 to 29 out of 100.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
  bool Percent(std::uint32_t p) { return Below(100) < p; }

 private:
  // One splitmix64 step: advance the state by a fixed amount, then mix a copy. Unsigned 64-bit
  // sums and products wrap by definition, so the sequence is the same on every platform.
  std::uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_ = 0x5046533130ull;
};

// Common words and some long ones, separated by single spaces.
constexpr std::string_view kWordList =
    "the of and to a in is that for it as was with be by on not this are or at from which "
    "but have an they one you all were her would there their will when who him been has "
    "more if no out so said what up its about into than them can only other new some "
    "could time these two may then do first any my now such like our over man me even "
    "most made after also did many before must through years where much your way well "
    "down should because each just those people how too little state good very make world "
    "still own see men work long get here between both life being under never day same "
    "another know while last might great old year off come since against go came right "
    "used take three document printer margin paragraph keyboard diskette quarterly "
    "committee inventory statement department correspondence administration "
    "recommendation nevertheless responsibility approximately";

// Splits the list once, on first use; the views point into kWordList, which lives as long as the
// program. A doubled space would yield an empty word, and Lay calls front() and back() on words.
const std::vector<std::string_view>& Words() {
  static const std::vector<std::string_view> words = [] {
    std::vector<std::string_view> v;
    for (std::size_t at = 0; at < kWordList.size();) {
      const std::size_t end = std::min(kWordList.find(' ', at), kWordList.size());
      v.push_back(kWordList.substr(at, end - at));
      at = end + 1;
    }
    return v;
  }();
  return words;
}

// Words that need a character above 127; layouts 1 and 2 cannot hold one
// and write the plain spelling instead.
struct Accented {
  std::string_view plain;
  std::string_view coded;  // code page 437
};
// The last coded word is split in two literals because a hex escape takes in all hex digits after
// it, and a, d and e are such digits. Both spellings have the same length, so the choice moves no
// line break.
constexpr Accented kAccented[] = {{"cafe", "caf\x82"},
                                  {"resume", "r\x82sum\x82"},
                                  {"naive", "na\x8Bve"},
                                  {"facade",
                                   "fa\x87"
                                   "ade"}};

constexpr std::string_view kItems[] = {"Paper, white", "Ribbons", "Diskettes", "Toner",
                                       "Binders",      "Labels",  "Envelopes", "Folders"};

constexpr std::string_view kCommands[] = {
    "*JY NO*", "*JUSTIFY YES*", "*PRINTER LASER 2*", "*GRAPH sales.chr*", "*JOIN part2.doc*", "*C*",
    "*R*"};

// How often each kind of paragraph and word comes, in per cent.
struct ProseMix {
  std::uint32_t headingsBelow;  // paragraph kinds below this are headings,
  std::uint32_t tablesBelow;    // then table rows,
  std::uint32_t newPagesBelow;  // then new pages; the rest is prose
  std::uint32_t commands;       // prose paragraphs that open with a command
  std::uint32_t styled;         // words that begin a run of styled words
  std::uint32_t accented;
  std::uint32_t stars;  // a '*' that opens no command
  std::uint32_t footnotes;
  std::uint32_t formulas;
  std::uint32_t numbers;  // a figure and its unit, held by a hard space
};

constexpr ProseMix MixOf(BenchProse prose) {
  if (prose == BenchProse::kPlain) return {2, 2, 2, 0, 1, 0, 0, 0, 0, 0};
  return {6, 12, 14, 8, 9, 1, 1, 2, 1, 2};
}

// One character of text with its attribute bits.
struct Glyph {
  // 0 together with attr 0xFF is no character but the mark for a hard space, which PutWord hands
  // to HardSpace.
  std::uint8_t ch;
  std::uint8_t attr;
};
using Word = std::vector<Glyph>;

// Writes characters, lines and paragraphs in one layout's coding.
class Writer {
 public:
  // The generation counts only for layout 6. BenchFamily holds '3' by default for the other
  // layouts too, so the layout must be tested as well.
  Writer(const BenchFamily& family, ByteVec& out, int left, int right)
      : layout_(family.layout),
        gen3_(family.layout == 6 && family.generation == '3'),
        out_(out),
        left_(left),
        right_(right) {}

  bool HighCharacters() const { return layout_ > 2; }
  // Whether a wrapped line may end with the space before the wrap; layouts
  // 4 and 5 always join their lines with one space of their own.
  bool KeepsWrapSpace() const { return layout_ != 4 && layout_ != 5; }

  // Layouts 1 to 3 open their text with a line end, which the reader drops.
  void DocumentStart() {
    if (layout_ <= 3) out_.push_back(13);
  }
  bool AttributedSpaces() const { return layout_ != 3; }
  int Width() const { return right_ - left_; }

  // Unstyled ASCII is one byte in every layout. Otherwise a lead byte with its top bit set
  // normally comes first, then the attributes. A subscript '2' (0x32, attribute 8) becomes B2 08
  // in layouts 1, 2, 4 and 5, F2 08 in layout 3 and B2 40 04 in layout 6.
  void Char(std::uint8_t c, std::uint8_t attr) {
    if (attr == 0 && c < 0x80) {
      out_.push_back(c);
      return;
    }
    switch (layout_) {
      case 1:
      case 2:
        out_.push_back(static_cast<std::uint8_t>(c | 0x80));
        out_.push_back(attr);
        return;
      case 3:
        Layout3Char(c, attr);
        return;
      case 4:
      case 5:
        out_.push_back(c < 0x80 ? static_cast<std::uint8_t>(c | 0x80) : c);
        out_.push_back(static_cast<std::uint8_t>(attr | (c < 0x80 ? 0 : 0x40)));
        return;
      default: {
        // The first attribute byte holds the three low bits, 0x08 for a character above 127 and
        // 0x40 when a second byte follows. That flag and the second byte must stay in step, or the
        // next character would be misread.
        std::uint8_t a1 = attr & 0x07;
        if (c >= 0x80) a1 |= 0x08;
        const std::uint8_t a2 = static_cast<std::uint8_t>(((attr & kSuperscript) ? 0x02 : 0) |
                                                          ((attr & kSubscript) ? 0x04 : 0));
        if (a2 != 0) a1 |= 0x40;
        out_.push_back(c < 0x80 ? static_cast<std::uint8_t>(c | 0x80) : c);
        out_.push_back(a1);
        if (a2 != 0) out_.push_back(a2);
      }
    }
  }

  // A space that is text, not a word gap: a hard space where the layout has
  // one, else an ordinary space.
  void HardSpace() {
    // These are the bytes Char would write for character 0xFF without attributes; 0x40 and 0x08
    // are the flags for a character above 127.
    if (layout_ == 4 || layout_ == 5) {
      out_.push_back(0xFF);
      out_.push_back(0x40);
    } else if (layout_ == 6) {
      out_.push_back(0xFF);
      out_.push_back(0x08);
    } else {
      out_.push_back(' ');
    }
  }

  // Before the characters of a line: layouts 4 and 5 and generation 3 say
  // here whether the line ends its paragraph.
  void LineStart(bool paragraphEnd, bool doubleSpaced) {
    if (layout_ == 4 || layout_ == 5) {
      out_.push_back(paragraphEnd ? (doubleSpaced ? 3 : 1) : 0);
    } else if (gen3_) {
      if (paragraphEnd) {
        out_.push_back(0x50);
        out_.push_back(0x01);
      } else {
        out_.push_back(0x10);
      }
    }
  }

  // Layouts 4 and 5 write nothing here, because the byte from the next LineStart separates the
  // lines. Layout 6 other than generation 3 puts the spacing into the line end itself.
  void LineEnd(bool doubleSpaced) {
    if (layout_ <= 3 || gen3_) {
      out_.push_back(13);
    } else if (layout_ == 6) {
      out_.push_back(doubleSpaced ? 13 : 12);
    }
  }

  void DocumentEnd() { out_.push_back(14); }

  // Generation 3 only: a ruler line with new margins and stops.
  void Ruler(int left, int right, const std::vector<int>& stops) {
    left_ = left;
    right_ = right;
    out_.insert(out_.end(), {0x0C, 0, 0, 0});
    // One mark per column from 0 to right inclusive: a right margin of 64 gives 65 marks. The
    // margin tests come after the stops, so a bracket wins over a T in the same column.
    for (int p = 0; p <= right; ++p) {
      char mark = '-';
      for (int s : stops) {
        if (s == p) mark = 'T';
      }
      if (p == left) mark = '[';
      if (p == right) mark = ']';
      out_.push_back(static_cast<std::uint8_t>(mark));
    }
    out_.push_back(13);
  }

  // Generation 3 only: a forced page break.
  void PageBreakLine() {
    out_.push_back(0x08);
    for (int i = 0; i < 20; ++i) out_.push_back('=');
    out_.push_back(13);
  }

  bool Gen3() const { return gen3_; }

 private:
  // Three ranges share lead bytes from 0xC0 up, and the high half of the second byte tells them
  // apart. An unstyled 0x82 becomes C2 20, while a subscript 'B' (0x42) becomes C2 18.
  void Layout3Char(std::uint8_t c, std::uint8_t attr) {
    const std::uint8_t low = attr & 0x0F;
    if (c >= 0x40 && c < 0x80) {
      out_.push_back(static_cast<std::uint8_t>(c | 0x80));
      out_.push_back(static_cast<std::uint8_t>(0x10 | low));
    } else if (c >= 0x80 && c < 0xC0) {
      out_.push_back(static_cast<std::uint8_t>(c | 0x40));
      out_.push_back(static_cast<std::uint8_t>(0x20 | low));
    } else if (c > 0x20 && c < 0x40) {
      out_.push_back(static_cast<std::uint8_t>(c | 0xC0));
      out_.push_back(low);
    } else {
      out_.push_back(c);  // a space keeps no attribute here
    }
  }

  int layout_;
  bool gen3_;
  ByteVec& out_;
  int left_;
  int right_;
};

Word Plain(std::string_view text, std::uint8_t attr = 0) {
  Word w;
  for (char c : text) w.push_back({static_cast<std::uint8_t>(c), attr});
  return w;
}

// One paragraph as the word processor lays it out.
struct Paragraph {
  std::vector<Word> words;
  int firstIndent = 0;  // leading spaces of the first line
  int blockIndent = 0;  // leading spaces of every line
  bool doubleSpaced = false;
};

class DocumentWriter {
 public:
  DocumentWriter(const BenchFamily& family, BenchProse prose, ByteVec& out, int left, int right)
      : w_(family, out, left, right), out_(out), mix_(MixOf(prose)) {}

  void Write(std::size_t bodySize) {
    int paragraphs = 0;
    w_.DocumentStart();
    while (out_.size() < bodySize) {
      ++paragraphs;
      if (w_.Gen3() && paragraphs % 23 == 0) Ruler(paragraphs);
      if (w_.Gen3() && paragraphs % 97 == 0) w_.PageBreakLine();
      const std::uint32_t kind = rng_.Below(100);
      if (kind < mix_.headingsBelow) {
        Heading();
      } else if (kind < mix_.tablesBelow) {
        Table();
      } else if (kind < mix_.newPagesBelow) {
        Lay(Paragraph{{Plain("*NEW PAGE*")}});
      } else {
        Prose(kind);
      }
      if (rng_.Percent(30)) Lay(Paragraph{});
    }
    w_.DocumentEnd();
  }

 private:
  void Ruler(int paragraphs) {
    // Paragraph 23 gives 1, so margins 14 and 64; paragraph 46 gives 2, so 9 and 69, the margins
    // the document starts with. The wide stops 19, 34 and 49 are the tabs 20, 35 and 50 of the
    // description counted from 0.
    const bool narrow = (paragraphs / 23) % 2 == 1;
    const int left = narrow ? 14 : 9;
    const int right = narrow ? 64 : 69;
    w_.Ruler(left, right, {left + 10, left + 25, left + 40});
  }

  void Heading() {
    Paragraph p;
    p.words.push_back(Plain("*CENTER*"));
    const int n = 2 + static_cast<int>(rng_.Below(4));
    for (int i = 0; i < n; ++i) p.words.push_back(Capitalised(Pick(), kStyleBold));
    Lay(p);
  }

  void Table() {
    const int rows = 3 + static_cast<int>(rng_.Below(4));
    for (int r = 0; r < rows; ++r) {
      Paragraph p;
      // The whole row is one Word, tabs and inner spaces included, so Lay cannot break it across
      // lines.
      Word row = Plain(kItems[rng_.Below(std::size(kItems))]);
      row.push_back({9, 0});
      for (Glyph g : Plain(std::to_string(1 + rng_.Below(500)))) row.push_back(g);
      row.push_back({9, 0});
      std::string price =
          std::to_string(rng_.Below(2000)) + "." + std::to_string(10 + rng_.Below(90));
      for (Glyph g : Plain(price)) row.push_back(g);
      p.words.push_back(row);
      Lay(p);
    }
  }

  void Prose(std::uint32_t kind) {
    Paragraph p;
    if (kind < 32) {
      p.firstIndent = 5;
    } else if (kind < 40) {
      p.blockIndent = 4;
    }
    p.doubleSpaced = rng_.Percent(10);
    if (rng_.Percent(mix_.commands))
      p.words.push_back(Plain(kCommands[rng_.Below(std::size(kCommands))]));
    const int sentences = 1 + static_cast<int>(rng_.Below(7));
    for (int s = 0; s < sentences; ++s) Sentence(p.words);
    Lay(p);
  }

  void Sentence(std::vector<Word>& words) {
    const int n = 4 + static_cast<int>(rng_.Below(16));
    std::uint8_t attr = 0;
    int attrLeft = 0;
    for (int i = 0; i < n; ++i) {
      if (attrLeft == 0) {
        attr = 0;
        if (rng_.Percent(mix_.styled)) {
          static constexpr std::uint8_t kStyles[] = {kStyleBold,
                                                     kStyleBold,
                                                     kStyleUnderline,
                                                     kStyleItalic,
                                                     kStyleBold | kStyleUnderline,
                                                     kStyleBold | kStyleItalic};
          attr = kStyles[rng_.Below(std::size(kStyles))];
          attrLeft = 1 + static_cast<int>(rng_.Below(3));
        }
      }
      if (attrLeft > 0) --attrLeft;
      Word word;
      if (rng_.Percent(mix_.accented)) {
        const Accented& a = kAccented[rng_.Below(std::size(kAccented))];
        word = Plain(w_.HighCharacters() ? a.coded : a.plain, attr);
      } else if (rng_.Percent(mix_.stars)) {
        word = Plain("*");  // a star that opens no command
      } else if (i == 0) {
        word = Capitalised(Pick(), attr);
      } else {
        word = Plain(Pick(), attr);
      }
      if (rng_.Percent(mix_.footnotes)) word.push_back({'1', kSuperscript});  // a footnote mark
      if (rng_.Percent(mix_.formulas)) word = Formula();
      words.push_back(word);
      if (rng_.Percent(mix_.numbers)) Number(words);
    }
    words.back().push_back({'.', words.back().back().attr});
  }

  // "H2O" with a subscript 2.
  static Word Formula() {
    Word w = Plain("H2O");
    w[1].attr = kSubscript;
    return w;
  }

  // A figure and its unit, held together by a hard space.
  void Number(std::vector<Word>& words) {
    Word w = Plain(std::to_string(rng_.Below(1000)));
    w.push_back({0, 0xFF});  // marks the hard space
    for (Glyph g : Plain("kg")) w.push_back(g);
    words.push_back(w);
  }

  std::string_view Pick() {
    return Words()[rng_.Below(static_cast<std::uint32_t>(Words().size()))];
  }

  static Word Capitalised(std::string_view text, std::uint8_t attr) {
    Word w = Plain(text, attr);
    if (!w.empty() && w[0].ch >= 'a' && w[0].ch <= 'z')
      w[0].ch = static_cast<std::uint8_t>(w[0].ch - 32);
    return w;
  }

  void PutWord(const Word& word) {
    for (Glyph g : word) {
      if (g.ch == 0 && g.attr == 0xFF) {
        w_.HardSpace();
      } else {
        w_.Char(g.ch, g.attr);
      }
    }
  }

  // Fills lines up to the right margin and wraps, as the word processor did.
  void Lay(const Paragraph& p) {
    // Starting with one empty line makes a paragraph without words come out as a blank line. The
    // pointers refer to p.words, which must not change during the call.
    std::vector<std::vector<const Word*>> lines(1);
    int length = p.blockIndent + p.firstIndent;
    for (const Word& word : p.words) {
      const int size = static_cast<int>(word.size());
      // The 1 is the space before the word. At width 60 and length 52 a word of 7 just fits and
      // one of 8 wraps. A line without words accepts a word of any length, so an overlong word
      // does not leave an empty line before it.
      if (!lines.back().empty() && length + 1 + size > w_.Width()) {
        lines.emplace_back();
        length = p.blockIndent;
      }
      length += (lines.back().empty() ? 0 : 1) + size;
      lines.back().push_back(&word);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool last = i + 1 == lines.size();
      w_.LineStart(last, p.doubleSpaced);
      const int lead = p.blockIndent + (i == 0 ? p.firstIndent : 0);
      for (int s = 0; s < lead; ++s) w_.Char(' ', 0);
      const Word* previous = nullptr;
      for (const Word* word : lines[i]) {
        if (previous != nullptr) {
          // The gap takes an attribute only when the glyphs on both sides share it, so spaces
          // inside a bold run are bold and those at its edges plain. The limit 0x20 keeps the
          // hard-space mark 0xFF from passing as an attribute.
          const std::uint8_t shared = previous->back().attr == word->front().attr &&
                                              w_.AttributedSpaces() && word->front().attr < 0x20
                                          ? word->front().attr
                                          : 0;
          w_.Char(' ', shared);
        }
        PutWord(*word);
        previous = word;
      }
      // The draw happens only when the first two tests pass. Layouts 4 and 5 make none here, so
      // their random sequence parts from that of the other layouts.
      if (!last && w_.KeepsWrapSpace() && rng_.Percent(20)) w_.Char(' ', 0);
      w_.LineEnd(p.doubleSpaced);
    }
  }

  Writer w_;
  ByteVec& out_;
  ProseMix mix_;
  Random rng_;
};

}  // namespace

DocumentSpec BenchDocumentSpec(const BenchFamily& family, std::size_t size, BenchProse prose) {
  DocumentSpec spec = family.layout == 6 ? Layout6(family.generation) : Layout(family.layout);
  spec.leftMargin = 10;
  spec.rightMargin = 70;
  spec.tabs = {LeftTab(20), LeftTab(35), DecimalTab(50)};
  spec.header1 = "Quarterly report of the supplies committee";
  spec.headerAlign = Align::Centre;
  spec.headerStyle = kStyleBold;
  spec.footer1 = "Confidential";
  spec.footerAlign = Align::Right;
  const std::size_t textStart = family.layout == 6 ? offsets::kText6 : offsets::kTextArea15 + 1;
  const std::size_t bodySize = size > textStart ? size - textStart : 0;
  spec.body.reserve(bodySize + 512);
  // 0-based margins, as the reader measures lines.
  DocumentWriter(family, prose, spec.body, spec.leftMargin - 1, spec.rightMargin - 1)
      .Write(bodySize);
  return spec;
}

ByteVec BenchDocument(const BenchFamily& family, std::size_t size, BenchProse prose) {
  return Build(BenchDocumentSpec(family, size, prose));
}
