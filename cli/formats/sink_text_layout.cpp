// Plain text laid out as it was printed: ten characters to the inch and six
// lines to the inch, wrapped at the paragraph's margins with its indents as
// spaces, tabs expanded to their stops (decimal stops aligned on the point),
// centred and right-aligned lines placed so, justified ones spread to the
// right margin, double spacing kept, the header
// at the top and the footer at the foot of every page and a form feed
// between pages.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/printed_page.h"
#include "formats/sinks.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

constexpr double kColumns = kColumnsPerInch;
constexpr double kLinesPerInch = kRowsPerInch;

// Characters of a UTF-8 string, one string each.
// Views into `text`, which must outlive them.
void AppendCharacters(std::string_view text, std::vector<std::string_view>& out) {
  std::size_t start = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      out.push_back(text.substr(start, i - start));
      start = i;
    }
  }
}

// The marks of a run's characters but its spaces, tabs and line ends, in
// brackets if it is a note.
void AppendMarks(const Run& run, std::string& out) {
  const char mark = static_cast<char>(run.attrs | (run.note ? kNoteMark : 0u));
  const std::size_t shown = Shown(run.text) + (run.note ? 2 : 0);
  out.append(shown, mark);
}

long CountCharacters(std::string_view text) {
  return static_cast<long>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A justified line, its spaces spread as a printer spread them: `room`
// characters wide, the gaps between its words (not its leading spaces)
// widened alike, the first ones by a space more where they cannot be.
std::string Justified(const std::string& line, long room) {
  const long extra = room - CountCharacters(line);
  const std::size_t text = line.find_first_not_of(' ');
  long gaps = 0;
  for (std::size_t i = text; i != std::string::npos && i < line.size(); ++i) {
    if (line[i] == ' ' && line[i - 1] != ' ') ++gaps;
  }
  if (extra <= 0 || gaps == 0) return line;
  std::string out;
  long gap = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i > text && line[i] == ' ' && line[i - 1] != ' ') {
      out.append(static_cast<std::size_t>(extra / gaps + (gap < extra % gaps ? 1 : 0)), ' ');
      ++gap;
    }
    out += line[i];
  }
  return out;
}

class LayoutText : public TextDocument {
 public:
  explicit LayoutText(PrintedPages& pages) : pages_(pages) {}

  void Begin(const DocumentInfo&, const PageLayout& page) override {
    const double width = page.width - page.marginLeft - page.marginRight;
    const double height = page.height - page.marginTop - page.marginBottom;
    width_ = std::max(1L, std::lround(width * kColumns));
    height_ = std::max(1L, std::lround(height * kLinesPerInch));
  }
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override {
    region_ = kind == RegionKind::kFooter ? &footer_ : &header_;
    for (const RegionParagraph& p : paragraphs) LayOut(p.format, false, p.runs);
    region_ = nullptr;
  }
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override {
    LayOut(format, breakBefore, runs);
  }
  // The last page, which an empty body has too.
  void End() override {
    BeginBody();
    Page();
  }

 private:
  struct Line {
    PrintedLine printed;
    bool pageBreak = false;  // a new page begins with this line
  };

  void Add(const Line& line) {
    if (region_ != nullptr) {
      region_->push_back(line);
    } else {
      Body(line);
    }
  }

  // One paragraph into lines of the region it belongs to.
  void LayOut(const ParagraphFormat& format, bool pageBreak, std::span<const Run> runs) {
    text_.clear();
    marks_.clear();
    for (const Run& run : runs) {
      if (run.note) text_ += '[';
      text_ += run.text;
      if (run.note) text_ += ']';
      AppendMarks(run, marks_);
    }
    std::size_t marked = 0;  // marks_ of the lines laid out so far
    const long left = std::lround(InchesOf(format.marginLeft) * kColumns);
    const long right = std::lround(InchesOf(format.marginRight) * kColumns);
    const long first = left + std::lround(InchesOf(format.indent) * kColumns);
    const Align align = format.align;
    const double spacing = format.lineHeight();
    struct Stop {
      long column;
      bool decimal;
    };
    std::vector<Stop> stops;
    for (const TabStop& tab : *format.tabs) {
      stops.push_back({std::lround(InchesOf(tab.position) * kColumns), tab.decimal});
    }
    std::sort(stops.begin(), stops.end(),
              [](const Stop& a, const Stop& b) { return a.column < b.column; });

    std::size_t from = 0;
    bool firstLine = true;
    while (from <= text_.size()) {  // each forced line of the paragraph
      std::size_t end = text_.find('\n', from);
      if (end == std::string::npos) end = text_.size();
      // Tabs become spaces up to their stops, measured from the margin.
      const long start = firstLine ? first : left;
      constexpr std::string_view kSpace = " ";
      std::vector<std::string_view>& chars = chars_;
      std::vector<std::string_view>& segment = segment_;
      chars.clear();
      segment.clear();
      AppendCharacters(std::string_view(text_).substr(from, end - from), segment);
      for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != "\t") {
          chars.push_back(segment[i]);
          continue;
        }
        const long x = start + static_cast<long>(chars.size());
        Stop stop{(x / 5 + 1) * 5, false};
        for (const Stop& s : stops) {
          if (s.column > x) {
            stop = s;
            break;
          }
        }
        long aligned = 0;
        if (stop.decimal) {
          long length = 0, decimal = -1;
          for (std::size_t k = i + 1; k < segment.size() && segment[k] != "\t"; ++k, ++length) {
            if (decimal < 0 && segment[k] == ".") decimal = length;
          }
          aligned = decimal < 0 ? length : decimal;
        }
        for (long n = std::max(1L, stop.column - x - aligned); n > 0; --n) chars.push_back(kSpace);
      }
      // Words onto lines no wider than the paragraph's measure.
      std::size_t at = 0;
      do {
        const long indent = firstLine ? first : left;
        const long room = std::max(1L, width_ - indent - right);
        std::size_t stop = std::min(chars.size(), at + static_cast<std::size_t>(room));
        if (stop < chars.size()) {
          std::size_t space = stop;
          while (space > at && chars[space] != " ") --space;
          if (space > at) stop = space;
        }
        std::string line;
        for (std::size_t k = at; k < stop; ++k) line += chars[k];
        at = stop;
        while (at < chars.size() && chars[at] == " " && stop != chars.size()) ++at;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // Every line of a justified paragraph but its last reaches the right margin.
        if (align == Align::kJustify && at < chars.size()) line = Justified(line, room);
        long pad = indent;
        const long length = CountCharacters(line);
        if (align == Align::kCenter) pad += std::max(0L, (room - length) / 2);
        if (align == Align::kRight) pad += std::max(0L, room - length);
        Line out{
            {line.empty() ? ""
                          : std::string(static_cast<std::size_t>(std::max(0L, pad)), ' ') + line,
             {}},
            pageBreak};
        // Laying out only moves and adds spaces: the line's other
        // characters are the next of the paragraph's, marks and all.
        const std::size_t shown = Shown(out.printed.text);
        out.printed.marks = marks_.substr(std::min(marked, marks_.size()), shown);
        marked += shown;
        pageBreak = false;
        Add(out);
        for (double extra = spacing - 1; extra > 0.5; extra -= 1) Add({});
        firstLine = false;
      } while (at < chars.size());
      from = end + 1;
    }
  }

  // The body's lines onto pages as they come, each page with the header
  // and the footer, which the page span brings before its body.
  void BeginBody() {
    if (room_ != 0) return;
    room_ = std::max(1L, height_ - static_cast<long>(header_.size()) -
                             static_cast<long>(footer_.size()) - (header_.empty() ? 0 : 1) -
                             (footer_.empty() ? 0 : 1));
  }
  void Body(const Line& line) {
    BeginBody();
    if ((line.pageBreak && !page_.empty()) || static_cast<long>(page_.size()) >= room_) {
      Page();
    }
    page_.push_back(line.printed);
  }

  // The page so far, with its header and footer, and on to the next.
  void Page() {
    rows_.clear();
    for (const Line& line : header_) rows_.push_back(line.printed);
    if (!header_.empty()) rows_.emplace_back();
    for (const PrintedLine& line : page_) rows_.push_back(line);
    if (!footer_.empty()) {
      for (long n = static_cast<long>(page_.size()); n < room_; ++n) rows_.emplace_back();
      rows_.emplace_back();
      for (const Line& line : footer_) rows_.push_back(line.printed);
    }
    page_.clear();
    pages_.Page(rows_);
  }

  PrintedPages& pages_;
  long width_ = 65, height_ = 54;
  std::vector<Line> header_, footer_;
  std::vector<Line>* region_ = nullptr;  // null: the body
  long room_ = 0;                        // body lines a page; 0 until the body begins
  std::vector<PrintedLine> page_;        // the body's lines on the page being filled
  std::vector<PrintedLine> rows_;        // the page being handed on, reused
  std::string text_, marks_;
  std::vector<std::string_view> segment_, chars_;  // of the line being laid out, reused
  std::string out_;
};

// The pages as text, a form feed between them, passed on to the output in
// blocks as they are filled.
class LayoutTextSink : public Sink, PrintedPages {
 public:
  void begin(std::ostream& out) override { stream_ = &out; }
  TextDocument& document() override { return layout_; }
  bool finish(std::ostream& out, std::string& error) override { return WriteAll(out, out_, error); }

 private:
  void Page(std::span<const PrintedLine> rows) override {
    if (pages_++ > 0) out_ += '\f';
    for (const PrintedLine& row : rows) {
      out_ += row.text;
      out_ += '\n';
    }
    if (stream_ != nullptr && out_.size() >= kBlock) {
      stream_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
      out_.clear();
    }
  }

  static constexpr std::size_t kBlock = 64 << 10;
  LayoutText layout_{*this};
  std::size_t pages_ = 0;  // pages written
  std::ostream* stream_ = nullptr;
  std::string out_;  // the text not yet passed to the stream
};

}  // namespace

std::unique_ptr<TextDocument> MakePageLayout(PrintedPages& pages) {
  return std::make_unique<LayoutText>(pages);
}

std::unique_ptr<Sink> MakeLayoutTextSink(const SinkSettings& /*settings*/) {
  return std::make_unique<LayoutTextSink>();
}

}  // namespace pfsconv
