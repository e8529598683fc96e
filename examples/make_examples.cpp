// Writes the example documents: one letter or memo per file type, each in the
// body text format of its layout. Usage: make_examples <output directory>
//
// The texts are written once, as blocks with a little markup (<b> bold, <u>
// underline, <i> italic, <sup>, <sub>), then word-wrapped and encoded for
// each layout the way its word processor would have stored them.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "kit/document_builder.h"

namespace {

constexpr std::uint8_t kSubscript = 8;     // attribute bit 3
constexpr std::uint8_t kSuperscript = 16;  // attribute bit 4

// One character of the text with its attribute bits.
struct Cell {
  std::uint8_t ch;
  std::uint8_t attr;
};
using Cells = std::vector<Cell>;

enum class BlockKind { kParagraph, kBlank, kCommand, kRuler };

struct Block {
  BlockKind kind;
  std::string markup;  // paragraph text, or the command
  int firstIndent = 0;
  int leftIndent = 0;
  bool doubleSpaced = false;
  std::vector<int> rulerTabs;  // kRuler: the stops it sets (generation-3 documents only)
};

Block P(std::string text, int firstIndent = 0, int leftIndent = 0) {
  return {BlockKind::kParagraph, std::move(text), firstIndent, leftIndent, false, {}};
}
Block Double(std::string text, int firstIndent, int leftIndent) {
  return {BlockKind::kParagraph, std::move(text), firstIndent, leftIndent, true, {}};
}
Block Blank() { return {BlockKind::kBlank, "", 0, 0, false, {}}; }
Block NewPage() { return {BlockKind::kCommand, "*NEW PAGE*", 0, 0, false, {}}; }
Block Ruler(std::vector<int> tabs) { return {BlockKind::kRuler, "", 0, 0, false, std::move(tabs)}; }

Cells Parse(std::string_view markup) {
  struct Tag {
    std::string_view open, close;
    std::uint8_t bit;
  };
  static constexpr Tag kTags[] = {
      {"<b>", "</b>", kStyleBold},     {"<u>", "</u>", kStyleUnderline},
      {"<i>", "</i>", kStyleItalic},   {"<sup>", "</sup>", kSuperscript},
      {"<sub>", "</sub>", kSubscript},
  };
  Cells cells;
  std::uint8_t attr = 0;
  for (std::size_t i = 0; i < markup.size();) {
    bool tag = false;
    for (const Tag& t : kTags) {
      if (markup.substr(i).starts_with(t.open)) {
        attr |= t.bit;
        i += t.open.size();
        tag = true;
      } else if (markup.substr(i).starts_with(t.close)) {
        attr &= static_cast<std::uint8_t>(~t.bit);
        i += t.close.size();
        tag = true;
      }
      if (tag) break;
    }
    if (tag) continue;
    const auto ch = static_cast<std::uint8_t>(markup[i++]);
    // Spaces and tabs carry no style, as the word processors kept them.
    cells.push_back({ch, ch == ' ' || ch == '\t' ? std::uint8_t{0} : attr});
  }
  return cells;
}

// Greedy wrap with the look-ahead's own measure: a word stays on the line
// while leftMargin + line length + word length does not pass rightMargin.
std::vector<Cells> Wrap(const Block& b, int leftMargin, int rightMargin) {
  std::vector<Cells> words;
  Cells word;
  for (const Cell& c : Parse(b.markup)) {
    if (c.ch == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);

  std::vector<Cells> lines;
  Cells line(static_cast<std::size_t>(b.firstIndent), Cell{' ', 0});
  bool lineHasWord = false;
  for (const Cells& w : words) {
    const int length = static_cast<int>(line.size());
    if (lineHasWord && leftMargin + length + static_cast<int>(w.size()) > rightMargin) {
      lines.push_back(line);
      line.assign(static_cast<std::size_t>(b.leftIndent), Cell{' ', 0});
      lineHasWord = false;
    }
    if (lineHasWord) line.push_back({' ', 0});
    line.insert(line.end(), w.begin(), w.end());
    lineHasWord = true;
  }
  lines.push_back(line);
  return lines;
}

struct Text {
  std::vector<Block> blocks;
};

// --- Encoders, one per body format -------------------------------------

// Layouts 1 and 2: a styled character has its top bit set and an attribute byte.
void PutChar12(ByteVec& out, Cell c) {
  if (c.attr == 0) {
    out.push_back(c.ch);
  } else {
    out.push_back(static_cast<std::uint8_t>(c.ch | 0x80));
    out.push_back(c.attr);
  }
}

// Layout 3: bits 5-4 of the attribute byte say which high bits the character
// lost; only attribute bits 0 to 3 exist.
void PutChar3(ByteVec& out, Cell c) {
  const std::uint8_t attr = c.attr & 0x0F;
  if (attr == 0 || c.ch < 0x21 || c.ch > 0x7F) {
    out.push_back(c.ch);
  } else if (c.ch >= 0x40) {
    out.push_back(static_cast<std::uint8_t>(c.ch | 0x80));
    out.push_back(static_cast<std::uint8_t>(0x10 | attr));
  } else {
    out.push_back(static_cast<std::uint8_t>(c.ch | 0xC0));
    out.push_back(attr);
  }
}

// Layouts 4 and 5: an attribute byte with bit 6 clear takes the top bit off.
void PutChar45(ByteVec& out, Cell c) { PutChar12(out, c); }

// Layout 6: A1 holds bits 0 to 2, bit 3 when the character keeps its own
// top bit (the upper half of the code page), and bit 6 when A2 follows with
// the super- and subscript bits.
void PutChar6(ByteVec& out, Cell c) {
  if (c.attr == 0 && c.ch < 0x80) {
    out.push_back(c.ch);
    return;
  }
  std::uint8_t a2 = 0;
  if ((c.attr & kSuperscript) != 0) a2 |= 2;
  if ((c.attr & kSubscript) != 0) a2 |= 4;
  const std::uint8_t ownTopBit = c.ch >= 0x80 ? 0x08 : 0;
  out.push_back(static_cast<std::uint8_t>(c.ch | 0x80));
  out.push_back(static_cast<std::uint8_t>((c.attr & 7) | ownTopBit | (a2 != 0 ? 0x40 : 0)));
  if (a2 != 0) out.push_back(a2);
}

using PutChar = void (*)(ByteVec&, Cell);

void PutCells(ByteVec& out, const Cells& cells, PutChar put) {
  for (const Cell& c : cells) put(out, c);
}

// Layouts 1 to 3: lines closed by 13, the first 13 after the mark dropped by
// the reader, the document closed by 14.
ByteVec EncodeLayouts1To3(const Text& t, int left, int right, PutChar put) {
  ByteVec out{13};
  for (const Block& b : t.blocks) {
    switch (b.kind) {
      case BlockKind::kParagraph:
        for (const Cells& line : Wrap(b, left, right)) {
          PutCells(out, line, put);
          out.push_back(13);
        }
        break;
      case BlockKind::kCommand:
        PutCells(out, Parse(b.markup), put);
        out.push_back(13);
        break;
      case BlockKind::kBlank:
        out.push_back(13);
        break;
      case BlockKind::kRuler:
        break;
    }
  }
  out.push_back(14);
  return out;
}

// Layouts 4 and 5: each line opens with its code; 1 (3 double-spaced) on the
// last line of a paragraph, 0 on the others.
ByteVec EncodeLayouts4And5(const Text& t, int left, int right) {
  ByteVec out;
  for (const Block& b : t.blocks) {
    switch (b.kind) {
      case BlockKind::kParagraph: {
        std::vector<Cells> lines = Wrap(b, left, right);
        for (std::size_t i = 0; i < lines.size(); ++i) {
          const bool last = i + 1 == lines.size();
          out.push_back(last ? (b.doubleSpaced ? 3 : 1) : 0);
          PutCells(out, lines[i], PutChar45);
        }
        break;
      }
      case BlockKind::kCommand:
        out.push_back(1);
        PutCells(out, Parse(b.markup), PutChar45);
        break;
      case BlockKind::kBlank:
        out.push_back(1);
        break;
      case BlockKind::kRuler:
        break;
    }
  }
  out.push_back(0);  // a fresh line, so that the last one gets its paragraph end
  out.push_back(14);
  return out;
}

// Layout 6 generation 2: lines closed by 12, or 13 when double-spaced.
ByteVec EncodeLayout6Gen2(const Text& t, int left, int right) {
  ByteVec out;
  for (const Block& b : t.blocks) {
    const std::uint8_t end = b.doubleSpaced ? 13 : 12;
    switch (b.kind) {
      case BlockKind::kParagraph:
        for (const Cells& line : Wrap(b, left, right)) {
          PutCells(out, line, PutChar6);
          out.push_back(end);
        }
        break;
      case BlockKind::kCommand:
        PutCells(out, Parse(b.markup), PutChar6);
        out.push_back(end);
        break;
      case BlockKind::kBlank:
        out.push_back(end);
        break;
      case BlockKind::kRuler:
        break;
    }
  }
  out.push_back(14);
  return out;
}

// Layout 6 generation 3: flag bytes open each line; 0x50 0x01 marks the last
// line of a paragraph, 0x10 any other; 0x0C opens a ruler line.
ByteVec EncodeLayout6Gen3(const Text& t, int left, int right) {
  ByteVec out;
  auto textLine = [&out](const Cells& cells, bool last) {
    if (last) {
      out.push_back(0x50);
      out.push_back(0x01);
    } else {
      out.push_back(0x10);
    }
    PutCells(out, cells, PutChar6);
    out.push_back(13);
  };
  for (const Block& b : t.blocks) {
    switch (b.kind) {
      case BlockKind::kParagraph: {
        std::vector<Cells> lines = Wrap(b, left, right);
        for (std::size_t i = 0; i < lines.size(); ++i) textLine(lines[i], i + 1 == lines.size());
        break;
      }
      case BlockKind::kCommand:
        textLine(Parse(b.markup), true);
        break;
      case BlockKind::kBlank:
        textLine({}, true);
        break;
      case BlockKind::kRuler: {
        out.insert(out.end(), {0x0C, 0, 0, 0});
        for (int column = 0; column <= right; ++column) {
          std::uint8_t mark = '-';
          if (column == left) mark = '[';
          if (column == right) mark = ']';
          for (int tab : b.rulerTabs) {
            if (tab == column) mark = 'T';
          }
          out.push_back(mark);
        }
        out.push_back(13);
        break;
      }
    }
  }
  out.push_back(14);
  return out;
}

// --- The texts ---------------------------------------------------------

Text Letter() {
  return {{
      P("March 14<sup>th</sup>, 1991"),
      Blank(),
      P("Mrs. Agnes Millar"),
      P("The Old Schoolhouse"),
      P("Kilmory Road"),
      Blank(),
      P("Dear Mrs. Millar,"),
      Blank(),
      P("Thank you for your letter of the ninth and for the kind words about the shortbread we "
        "sent for the church fete. We are delighted to confirm your order for the wedding on "
        "<b>Saturday the 6th of April</b>, and we have set out below what we agreed on the "
        "telephone.",
        5),
      Blank(),
      P("<b><u>Item</u>\t<u>Quantity</u>\t<u>Price</u></b>", 4, 4),
      P("Farmhouse loaves\t24\t31.20", 4, 4),
      P("Fruit scones\t120\t54.00", 4, 4),
      P("Three-tier cake\t1\t185.00", 4, 4),
      P("<b>Total</b>\t\t<b>270.20</b>", 4, 4),
      Blank(),
      P("The cake will be delivered to the hall at <u>ten o'clock</u> on the morning of the "
        "wedding, and our driver will stay to help set it up. If the weather is warm we would "
        "ask that the cake be kept out of the sun until it is cut.",
        5),
      Blank(),
      Double("<i>Please note that the marzipan contains almonds.</i> We can make a second, "
             "nut-free cake of the same size if any of your guests need one.",
             8, 8),
      Blank(),
      NewPage(),
      P("A deposit of <b>fifty pounds</b> secures the date; the balance is due on delivery. We "
        "look forward to baking for you, and to seeing you in the shop again soon.",
        5),
      Blank(),
      P("Yours sincerely,"),
      Blank(),
      Blank(),
      P("Thomas Reid"),
      P("<i>Head Baker</i>"),
  }};
}

Text Memo(bool withRuler) {
  Text t{{
      P("<b>To:</b>\tAll staff, second floor"),
      P("<b>From:</b>\tMargaret Doyle, Office Manager"),
      P("<b>Date:</b>\t2 October 1989"),
      P("<b>Subject:</b>\t<u>Move to the new building</u>"),
      Blank(),
      P("As most of you will have heard, the accounts and sales departments move to the new "
        "building on <u>Monday 16 October</u>. The removal firm will collect everything on the "
        "Friday before, so please have your desks cleared and your boxes labelled by <b>three "
        "o'clock</b> that afternoon."),
      Blank(),
      P("Each of you will receive a bundle of packing crates and a sheet of coloured labels. "
        "Use one colour for each room, as in the table below:",
        5),
      Blank(),
      P("<b>Room\tColour\tCrates</b>", 4, 4),
      P("Accounts\tBlue\t40", 4, 4),
      P("Sales\tGreen\t35", 4, 4),
      P("Post room\tRed\t12", 4, 4),
      Blank(),
      Double("<i>Computers, printers and the telephone exchange are moved by the engineers and "
             "must not be packed by staff.</i> The engineers start on Saturday morning.",
             6, 6),
      Blank(),
      NewPage(),
      P("The canteen in the new building opens on the Tuesday. Until then, coffee and "
        "sandwiches will be served in the ground-floor meeting room. The temperature in the "
        "server room is kept at 18<sup>o</sup>C; please keep its door closed. Thank you all "
        "for your patience during the move.",
        5),
      Blank(),
      P("M. Doyle"),
  }};
  if (withRuler) {
    // The table's columns, set by a ruler line just before it.
    for (std::size_t i = 0; i < t.blocks.size(); ++i) {
      if (t.blocks[i].markup.starts_with("<b>Room")) {
        t.blocks.insert(t.blocks.begin() + static_cast<std::ptrdiff_t>(i), Ruler({24, 36, 48}));
        break;
      }
    }
  }
  return t;
}

// A café's price list in the IBM PC character set (code page 437): accented
// letters, currency and other signs, Greek letters and box drawing, which
// another code page (-e CP850) reads differently.
Text PriceList() {
  // Hex escapes end at the literal, so that no letter after one is taken in;
  // runs of spaces are one space, so the boxes' cells are of one width.
  return {{
      P("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
        "\xCD\xCD\xCD\xCD\xBB"),
      P("\xBA <b>Caf\x82 de la Gare</b> - Carte \xBA"),
      P("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
        "\xCD\xCD\xCD\xCD\xBC"),
      Blank(),
      P("Cr\x8A"
        "me br\x96l\x82"
        "e\t\x9C"
        "3\xAB",
        4, 4),
      P("Cr\x88pe \x85 l'orange\t\x9C"
        "2\xAB",
        4, 4),
      P("Pain au chocolat fran\x87"
        "ais\t\x9C"
        "1",
        4, 4),
      P("Caf\x82 cr\x8A"
        "me, th\x82 ou chocolat\t\x9C"
        "1\xAC",
        4, 4),
      P("Jalape\xA4o et ma\x8Bs (<i>\x85 la mexicaine</i>)\t\x9C"
        "4",
        4, 4),
      Blank(),
      P("Served at 65\xF8"
        "C \xF1 5\xF8, for \xE3 \xF7 3.14; our <u>\xE0-\xE1 blend</u> costs "
        "\x9B"
        "90 abroad, \x9D"
        "150 in Tokyo. Gr\x81\xE1"
        "e aus K\x94ln, \x84"
        "hnlich "
        "\xA8"
        "Qu\x82 tal?"),
      Blank(),
      P("\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"),
      P("\xB3 Monday \xB3 7 - 19 \xB3"),
      P("\xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5"),
      P("\xB3 Sunday \xB3 closed \xB3"),
      P("\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"),
      Blank(),
      P("\xAE Bon app\x82tit! \xAF"),
  }};
}

struct Example {
  const char* file;
  DocumentSpec spec;
};

constexpr int kLeft = 9;  // the record's 0-based margins for the file's 10 and 70
constexpr int kRight = 69;

std::vector<Example> Examples() {
  std::vector<Example> all;
  // The letter's table: quantities at a left stop, prices at a decimal stop.
  const std::vector<Tab> letterTabs = {LeftTab(32), DecimalTab(52)};
  // The memo: its heading fields and the three columns of its table.
  const std::vector<Tab> memoTabs = {LeftTab(24), LeftTab(36), LeftTab(48)};

  DocumentSpec a = Layout(1);
  a.tabs = letterTabs;
  a.header1 = "Harbour Street Bakery";
  a.footer1 = "14 Harbour Street - Port Ellen - telephone 2291";
  a.body = EncodeLayouts1To3(Letter(), kLeft, kRight, PutChar12);
  all.push_back({"write-a.pfs", a});

  DocumentSpec b = Layout(2);
  b.tabs = memoTabs;
  b.header1 = "MEMORANDUM";
  b.header2 = "Internal - not for circulation";
  b.headerAlign = Align::Right;
  b.footer1 = "Northgate Insurance - Office Services";
  b.footerAlign = Align::Centre;
  b.body = EncodeLayouts1To3(Memo(false), kLeft, kRight, PutChar12);
  all.push_back({"write-b.pfs", b});

  DocumentSpec ibm = Layout(3);
  ibm.tabs = letterTabs;
  ibm.header1 = "Harbour Street Bakery";
  ibm.headerAlign = Align::Left;
  ibm.footer2 = "Order confirmation";
  ibm.footerAlign = Align::Centre;
  ibm.body = EncodeLayouts1To3(Letter(), kLeft, kRight, PutChar3);
  all.push_back({"writing-assistant.pfs", ibm});

  DocumentSpec pw1 = Layout(4);
  pw1.tabs = memoTabs;
  pw1.header1 = "MEMORANDUM";
  pw1.headerAlign = Align::Centre;
  pw1.headerStyle = kStyleBold | kStyleUnderline;
  pw1.footer1 = "Office Services";
  pw1.footerAlign = Align::Right;
  pw1.footerStyle = kStyleItalic;
  pw1.body = EncodeLayouts4And5(Memo(false), kLeft, kRight);
  all.push_back({"prowrite-1.pfs", pw1});

  DocumentSpec pw2 = Layout(5);
  pw2.header1 = "Harbour Street Bakery";
  pw2.header2 = "Bakers and confectioners since 1922";
  pw2.headerAlign = Align::Centre;
  pw2.headerStyle = kStyleBold;
  pw2.footer1 = "14 Harbour Street - Port Ellen";
  pw2.footer2 = "Telephone 2291";
  pw2.footerAlign = Align::Centre;
  pw2.footerStyle = kStyleItalic;
  // The word processor leads the text with a margin record.
  pw2.body =
      Cat({Raw({7, 5, 1, kLeft + 1, kRight + 1}), EncodeLayouts4And5(Letter(), kLeft, kRight)});
  all.push_back({"prowrite-2.pfs", pw2});

  DocumentSpec fc2 = Layout6('2');
  fc2.tabs = {LeftTab(32), LeftTab(50)};  // no decimal stops in this layout
  fc2.header1 = "Harbour Street Bakery";
  fc2.headerAlign = Align::Centre;
  fc2.headerStyle = kStyleBold;
  fc2.footer1 = "Order confirmation - please keep this letter";
  fc2.footerAlign = Align::Left;
  fc2.footerStyle = kStyleUnderline;
  fc2.body = EncodeLayout6Gen2(Letter(), kLeft, kRight);
  all.push_back({"firstchoice-2.pfs", fc2});

  DocumentSpec fc3 = Layout6('3');
  fc3.tabs = {LeftTab(24)};  // the ruler line before the table adds 36 and 48
  fc3.header1 = "MEMORANDUM";
  fc3.header2 = "Internal - not for circulation";
  fc3.headerAlign = Align::Right;
  fc3.headerStyle = kStyleBold | kStyleUnderline;
  fc3.footer2 = "Northgate Insurance - Office Services";
  fc3.footerAlign = Align::Centre;
  fc3.body = EncodeLayout6Gen3(Memo(true), kLeft, kRight);
  all.push_back({"firstchoice-3.pfs", fc3});

  DocumentSpec menu = Layout6('3');
  menu.tabs = {LeftTab(44)};
  menu.header1 = "CAFE DE LA GARE";
  menu.headerAlign = Align::Centre;
  menu.headerStyle = kStyleBold;
  menu.footer1 = "Prices include service";
  menu.footerAlign = Align::Centre;
  menu.body = EncodeLayout6Gen3(PriceList(), kLeft, kRight);
  all.push_back({"cafe-cp437.pfs", menu});
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_examples <output directory>\n";
    return 2;
  }
  const std::string dir = argv[1];
  for (const Example& e : Examples()) {
    const ByteVec bytes = Build(e.spec);
    const std::string path = dir + "/" + e.file;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "make_examples: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
