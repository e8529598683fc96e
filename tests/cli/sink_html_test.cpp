#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "formats/html_generator.h"
#include "formats/xml_writer.h"
#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

TEST(HtmlSink, WritesAWellFormedPageWithRegionsInOrder) {
  std::string html = Render(MakeHtmlSink);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n")) << html;
  EXPECT_EQ(CheckMarkup(html, true), "");
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<title>Sample &amp; &lt;Title&gt;</title>"), std::string::npos);
  size_t header = html.find("<header>\n<p style=\"line-height:12pt\">Page header</p>\n</header>");
  size_t main = html.find("<main>");
  size_t footer = html.find("<footer>\n<p style=\"line-height:12pt\">Page footer</p>\n</footer>");
  ASSERT_NE(header, std::string::npos) << html;
  ASSERT_NE(footer, std::string::npos) << html;
  EXPECT_LT(header, main);
  EXPECT_LT(main, footer);
}

TEST(HtmlSink, CarriesPageParagraphAndSpanLayout) {
  std::string html = Render(MakeHtmlSink);
  for (const char* fragment : {
           "@page { size: 8.5in 11in; margin: 1in 1.5in 1in 1in; }",
           "@media print { main { padding: 24pt 0 24pt; box-decoration-break: clone; } }",
           "max-width: 6in;",
           "<p style=\"margin-left:0.5in;text-indent:-0.25in;line-height:12pt\">Item",
           "<b><u>A &amp; &lt;B&gt;</u></b>",
           "<p style=\"text-align:center;line-height:24pt;break-before:page\">"
           "E = mc<sup>2</sup> &quot;quoted&quot;</p>",
           "<p style=\"text-align:right;line-height:12pt\">Right</p>",
       }) {
    EXPECT_NE(html.find(fragment), std::string::npos) << "lacks " << fragment << "\n" << html;
  }
}

// The widths of the tabs of one line, in the order they come.
std::vector<std::string> TabWidths(const std::string& html) {
  std::vector<std::string> widths;
  // The iterator keeps a pointer to the expression, so it has to be a named object that outlives
  // the loop.
  std::regex tab("<span class=\"tab\" style=\"width:([0-9.]+)in\">\t</span>");
  for (auto m = std::sregex_iterator(html.begin(), html.end(), tab); m != std::sregex_iterator();
       ++m) {
    // Widths stay strings, so their spelling is tested too: "0.60" would not equal "0.6".
    widths.push_back((*m)[1]);
  }
  return widths;
}

TEST(HtmlSink, TabsReachTheirStops) {
  // "Item" from 0.25in ends at 0.65in, the left stop at 1.5in is 0.85in on;
  // "A & <B>" ends at 2.2in and "12" before the point needs 0.2in.
  EXPECT_EQ(TabWidths(Render(MakeHtmlSink)), (std::vector<std::string>{"0.85", "0.6"}));
}

// The page of one paragraph of plain runs in `format`.
std::string OneParagraph(const ParagraphFormat& format, const std::vector<pfsconv::Run>& runs) {
  HtmlTextGenerator html;
  BeginSample(html);
  html.Paragraph(format, false, runs);
  html.End();
  return html.html();
}

TEST(HtmlGenerator, AlignsTextAtEachKindOfStop) {
  struct Case {
    const char* name;
    std::vector<TabStop> stops;  // twips, decimal
    const char* text;
    std::vector<std::string> widths;
  } cases[] = {
      {"default stops every half inch", {}, "abc\tx\t", {"0.2", "0.4"}},
      {"past the last stop, the defaults", {{1440, false}}, "a\tb\tc", {"0.9", "0.4"}},
      {"decimal", {{2880, true}}, "\t123.45", {"1.7"}},
      {"decimal without a point aligns the end", {{2880, true}}, "\t1234", {"1.6"}},
      {"text too long for the stop", {{1440, true}}, "\t123456789012", {"0"}},
      {"stops out of order", {{2880, false}, {1440, false}}, "\tx\t", {"1", "0.9"}},
  };
  for (const Case& c : cases) {
    const std::string page =
        OneParagraph(Format(1, Align::kLeft, 0, 0, 240, c.stops), {{0, c.text, false}});
    EXPECT_EQ(TabWidths(page), c.widths) << c.name;
  }
}

TEST(HtmlGenerator, EscapesTextAsXmlAndCountsItsCharacters) {
  // Three characters each (or thirteen), so the tab after them is 0.2in
  // wide; bytes that are not UTF-8 are one U+FFFD for each part.
  for (const char* text :
       {"abc", "a&b", "<'>", "\"\x01\x1f", "\xC3\xA9<\xE2\x82\xAC", "\xE9s\xFF", "a\xE2\x94z",
        "\xE2\x94\x80\xEF\xBF\xBFx", "abcdefgh\xE9ijk\xFF", "abcdefgh\xC3\xA9ijk&"}) {
    const std::string page = OneParagraph(Format(1), {{0, text, false}, {0, "\t", false}});
    EXPECT_NE(page.find("\">" + EscapeXmlText(text) + "<span class=\"tab\" style=\"width:0.2in\">"),
              std::string::npos)
        << text << "\n"
        << page;
    EXPECT_EQ(CheckMarkup(page, true), "") << text;
  }
}

TEST(HtmlGenerator, NestsAttributesMarksNotesAndKeepsBlankLines) {
  HtmlTextGenerator html;
  BeginSample(html);
  const pfsconv::Run runs[] = {
      {kItalic | kSub, "open", false}, {kSuper | kSub, "up", false}, {0, "a note", true}};
  html.Paragraph(Format(1), false, runs);
  html.Paragraph(Format(1), false, {});
  html.End();
  EXPECT_NE(html.html().find(">"
                             "<i><sub>open</sub></i><sup>up</sup><mark class=\"note\">a note</mark>"
                             "</p>\n<p style=\"line-height:12pt\"><br></p>"),
            std::string::npos)
      << html.html();
  EXPECT_EQ(CheckMarkup(html.html(), true), "");
}

// A page of `paragraphs` numbered lines, with a header before the text or,
// as a document read in one pass may have it, after it.
void PlayLines(TextDocument& doc, int paragraphs, bool header_last,
               const std::function<void(int)>& after_each = {}) {
  BeginSample(doc, "Lines");
  const ParagraphFormat plain = Format(1), centred = Format(2, Align::kCenter);
  auto region = [&](RegionKind kind) {
    const pfsconv::Run text[] = {
        {0, kind == RegionKind::kHeader ? "The header" : "The footer", false}};
    const RegionParagraph paragraph[] = {{plain, text}};
    doc.Region(kind, paragraph);
  };
  if (!header_last) region(RegionKind::kHeader);
  region(RegionKind::kFooter);
  for (int i = 0; i < paragraphs; ++i) {
    const std::string line = "Line " + std::to_string(i) + " & so on\t<end>";
    PlainParagraph(doc, centred, {line.c_str()});
    if (after_each) after_each(i);
  }
  if (header_last) region(RegionKind::kHeader);
  doc.End();
}

TEST(HtmlGenerator, StreamsTheTextAsItComesAndWritesTheSamePage) {
  constexpr int kLines = 8000;  // about 600 KiB of text
  HtmlTextGenerator kept;
  PlayLines(kept, kLines, false);
  const std::string& page = kept.html();
  ASSERT_EQ(CheckMarkup(page, true), "");

  std::ostringstream out;
  HtmlTextGenerator streamed;
  streamed.StreamTo(out);
  size_t held_most = 0;
  PlayLines(streamed, kLines, false, [&](int i) {
    // What is out is the start of the page, and what is not yet out stays small.
    const size_t written = static_cast<size_t>(out.tellp());
    const size_t due = page.find("Line " + std::to_string(i) + " &amp;");
    // The offsets are unsigned, so the difference is taken just when the line is not yet out.
    held_most = std::max(held_most, due > written ? due - written : 0);
    if (i % 1000 == 0) {
      ASSERT_EQ(page.compare(0, written, out.str()), 0) << "after line " << i;
    }
  });
  EXPECT_LT(held_most, 200u * 1024) << "of " << page.size();
  EXPECT_TRUE(streamed.html().empty());
  EXPECT_EQ(out.str(), page);
}

// Printed, the text keeps clear of the fixed header and footer: its block's
// padding on every page is their rows on the printed page and a blank row
// each, wrapped and double-spaced lines counted as the printer set them.
TEST(HtmlGenerator, PrintedTextKeepsClearOfTheRegionsRows) {
  const std::string long_line(70, 'x');  // wider than the 60 columns of the page
  struct Case {
    const char* name;
    std::vector<std::pair<ParagraphFormat, std::string>> header, footer;
    const char* rule;  // "" for none
  } cases[] = {
      {"no header or footer", {}, {}, ""},
      {"a header of two lines", {{Format(1), "One"}, {Format(1), "Two"}}, {}, "padding: 36pt 0 0;"},
      {"a footer of one line", {}, {{Format(1), "Page"}}, "padding: 0 0 24pt;"},
      {"a header line the page wraps, a double-spaced footer",
       {{Format(1), long_line}},
       {{Format(2, Align::kLeft, 0, 0, 480), "Page"}},
       "padding: 36pt 0 36pt;"},
  };
  for (const Case& c : cases) {
    HtmlTextGenerator html;
    BeginSample(html);
    for (auto [kind, region] :
         {std::pair{RegionKind::kHeader, &c.header}, std::pair{RegionKind::kFooter, &c.footer}}) {
      std::vector<RegionParagraph> paragraphs;
      std::vector<std::vector<pfsconv::Run>> runs;
      runs.reserve(region->size());
      for (const auto& [format, text] : *region) {
        runs.push_back({{0, text, false}});
        paragraphs.push_back({format, runs.back()});
      }
      if (!paragraphs.empty()) html.Region(kind, paragraphs);
    }
    html.Paragraph(Format(1), false, std::vector<pfsconv::Run>{{0, "Body", false}});
    html.End();
    const std::string& page = html.html();
    const std::string head = page.substr(0, page.find("</head>"));
    const size_t rule = head.find("@media print { main {");
    if (*c.rule == '\0') {
      EXPECT_EQ(rule, std::string::npos) << c.name << "\n" << head;
    } else {
      ASSERT_NE(rule, std::string::npos) << c.name << "\n" << head;
      EXPECT_EQ(
          head.substr(rule, head.find('\n', rule) - rule),
          std::string("@media print { main { ") + c.rule + " box-decoration-break: clone; } }")
          << c.name;
    }
    EXPECT_NE(head.find("@media print { header, footer { position: fixed;"), std::string::npos);
    EXPECT_EQ(page.find("<table"), std::string::npos) << c.name;
    EXPECT_EQ(CheckMarkup(page, true), "") << c.name;
  }
}

TEST(HtmlGenerator, AHeaderAfterTheTextIsKept) {
  for (int lines : {10, 8000}) {
    std::ostringstream out;
    HtmlTextGenerator html;
    html.StreamTo(out);
    PlayLines(html, lines, true);
    const std::string page = out.str();
    EXPECT_EQ(CheckMarkup(page, true), "") << lines;
    const std::string region = "<header>\n<p style=\"line-height:12pt\">The header</p>\n</header>";
    size_t header = page.find(region);
    ASSERT_NE(header, std::string::npos) << lines;
    EXPECT_EQ(page.find("The header", header + region.size()), std::string::npos) << lines;
    const std::string both = "@media print { main { padding: 24pt 0 24pt;";
    const std::string on_top = "header { order: -1; }";
    if (lines == 10) {
      // Held back, a short text still gets its header first.
      EXPECT_LT(header, page.find("<main>"));
      EXPECT_LT(page.find(both), page.find("</head>"));
      EXPECT_EQ(page.find(on_top), std::string::npos);
    } else {
      // Come after the head, it goes out at the end, and a later rule
      // keeps the printed text clear of it and shows it on top on screen.
      EXPECT_GT(header, page.find("</main>"));
      EXPECT_GT(page.find(both), header);
      EXPECT_GT(page.find(on_top), header);
    }
  }
}

}  // namespace
}  // namespace pfsconv::sinktest
