// Tabs and runs of spaces as no-break spaces.
#include "formats/tabs_as_spaces.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "identify/utf8.h"

namespace pfsconv {
namespace {

constexpr double kInchColumns = 10;  // ten characters to the inch
constexpr double kDefaultStop = 5;   // every half inch
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

struct Stop {
  double column;
  bool decimal;
};

// A piece of a run's text up to a tab, or a tab.
struct Piece {
  std::size_t run;
  std::string_view text;
  bool tab;
};

}  // namespace

void TabsAsSpaces::Space(const ParagraphFormat& format, std::span<const Run> runs, Spaced& out) {
  const double left = InchesOf(format.marginLeft) * kInchColumns;
  std::vector<Stop> stops;
  for (const TabStop& tab : *format.tabs) {
    stops.push_back({InchesOf(tab.position) * kInchColumns, tab.decimal});
  }
  std::sort(stops.begin(), stops.end(),
            [](const Stop& a, const Stop& b) { return a.column < b.column; });

  std::vector<Piece> pieces;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    std::string_view text = runs[r].text;
    if (runs[r].note) {  // its tabs are text
      pieces.push_back({r, text, false});
      continue;
    }
    for (;;) {
      const std::size_t tab = text.find('\t');
      if (tab != 0 && !text.empty()) pieces.push_back({r, text.substr(0, tab), false});
      if (tab == std::string_view::npos) break;
      pieces.push_back({r, {}, true});
      text.remove_prefix(tab + 1);
    }
  }

  // The strings keep their room from one paragraph to the next.
  out.text.resize(runs.size());
  for (std::string& text : out.text) text.clear();
  double x = left + InchesOf(format.indent) * kInchColumns;
  bool afterSpace = true;  // at the start of a line
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string& shown = out.text[pieces[i].run];
    if (!pieces[i].tab) {
      // Only a space after a space (or at the line's start) changes: what
      // lies between such spaces is copied as it is.
      const std::string_view text = pieces[i].text;
      std::size_t from = 0;
      for (std::size_t space = text.find(' '); space != std::string_view::npos;
           space = text.find(' ', space + 1)) {
        if (space == 0 ? afterSpace : text[space - 1] == ' ') {
          shown.append(text.substr(from, space - from));
          shown += kNoBreakSpace;
          from = space + 1;
        }
      }
      shown.append(text.substr(from));
      if (!text.empty()) afterSpace = text.back() == ' ';
      x += static_cast<double>(CodePoints(pieces[i].text));
      continue;
    }
    Stop stop{(std::floor((x + 1e-6) / kDefaultStop) + 1) * kDefaultStop, false};
    for (const Stop& s : stops) {
      if (s.column > x + 1e-6) {
        stop = s;
        break;
      }
    }
    double aligned = 0;
    if (stop.decimal) {
      // The text the stop aligns, up to the next tab, before its point.
      std::string after;
      for (std::size_t k = i + 1; k < pieces.size() && !pieces[k].tab; ++k) after += pieces[k].text;
      aligned = static_cast<double>(CodePoints(std::string_view(after).substr(0, after.find('.'))));
    }
    const long spaces = std::max(1L, std::lround(stop.column - x - aligned));
    for (long k = 0; k < spaces; ++k) shown += kNoBreakSpace;
    x += static_cast<double>(spaces);
    afterSpace = false;
  }
  out.runs.clear();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    out.runs.push_back({runs[r].attrs, out.text[r], runs[r].note});
  }
}

void TabsAsSpaces::Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) {
  std::vector<Spaced> spaced(paragraphs.size());
  std::vector<RegionParagraph> out;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    Space(paragraphs[i].format, paragraphs[i].runs, spaced[i]);
    out.push_back({paragraphs[i].format, spaced[i].runs});
  }
  target_.Region(kind, out);
}

void TabsAsSpaces::Paragraph(const ParagraphFormat& format, bool breakBefore,
                             std::span<const Run> runs) {
  Space(format, runs, spaced_);
  target_.Paragraph(format, breakBefore, spaced_.runs);
}

}  // namespace pfsconv
