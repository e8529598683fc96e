// Small documents of every layout through the filter and the document builder:
// each paragraph keeps the line spacing, indents and alignment its own lines
// carry, not those of its neighbours.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/format_table.h"
#include "formats/writer.h"
#include "host/filter_host.h"
#include "model/document_player.h"
#include "model/paragraph_spool.h"
#include "recording_document.h"
#include "sample_documents.h"

namespace pfsconv {
namespace {

using namespace std::string_literals;
using testing::Cp437;
using testing::Num;
using testing::Prop;
using testing::RecordingDocument;

struct Shape {
  std::string text;
  double lineHeight;  // 1 single, 2 double
  double left;        // inches
  double indent;      // of the first line, from the left indent
  std::string align = "left";
};

struct Case {
  const char* name;
  std::string document;
  std::vector<Shape> paragraphs;
};

// The body paragraphs as they were played: their properties and their text.
std::vector<std::pair<librevenge::RVNGPropertyList, std::string>> Paragraphs(
    const std::string& path) {
  ParagraphSpool spool(Cp437(), false);
  spool.Open();
  PlayerSettings played;
  played.spool = &spool;
  RecordingDocument doc;
  DocumentPlayer player(Cp437(), false, doc, played);
  HostResult result = RunFilter(path, &player.calls(), HostSettings{});
  EXPECT_EQ(result.status, HostStatus::Converted) << result.detail;
  EXPECT_TRUE(player.Finish());
  std::vector<std::pair<librevenge::RVNGPropertyList, std::string>> out;
  int region = 0;
  int comment = 0;  // a note's paragraph is part of the one it stands in
  for (const auto& call : doc.calls()) {
    if (call.name == "openHeader" || call.name == "openFooter") ++region;
    if (call.name == "closeHeader" || call.name == "closeFooter") --region;
    if (region != 0) continue;
    if (call.name == "openComment") ++comment;
    if (call.name == "closeComment") --comment;
    if (comment != 0 && call.name == "openParagraph") continue;
    if (call.name == "openParagraph") out.push_back({call.props, ""});
    if (call.name == "insertText" && !out.empty()) out.back().second += call.text;
    if (call.name == "insertSpace" && !out.empty()) out.back().second += ' ';
  }
  return out;
}

const std::string kLong(70, 'x');  // a word that never fits after a line

TEST(ParagraphLayout, EachParagraphKeepsItsOwnSpacingIndentsAndAlignment) {
  const Case cases[] = {
      // Look-ahead layouts: the first line's leading spaces are the first-line
      // indent, the last line's the left indent.
      {"layout 1",
       testing::LayoutDocument("WRD PC1", "", "", "\r     First\r" + kLong + "\r\r  Second.\r\x0e"),
       {{"First " + kLong, 1, 0, 0.5}, {"", 1, 0, 0}, {"Second.", 1, 0.2, 0}}},
      {"layout 3",
       testing::LayoutDocument("IBM   ", "", "", "\r   First\r" + kLong + "\r\rPlain.\r\x0e"),
       {{"First " + kLong, 1, 0, 0.3}, {"", 1, 0, 0}, {"Plain.", 1, 0, 0}}},
      // Line codes open the lines: 1 single, 3 double (both end the
      // paragraph), 0 a line that goes on.
      {"layout 4",
       testing::LayoutDocument("TYPE 3", "", "",
                               "\x01Single-spaced paragraph.\x03"
                               "Double-spaced one-liner.\x01Single again.\x00Two lines,\x03"
                               "double.\x00\x0e"s),
       {{"Single-spaced paragraph.", 1, 0, 0},
        {"Double-spaced one-liner.", 2, 0, 0},
        {"Single again.", 1, 0, 0},
        {"Two lines, double.", 2, 0, 0}}},
      {"layout 5",
       testing::LayoutDocument("TYPE 4", "", "",
                               "\x03    Double, indented.\x01Single.\x01\x00\x0e"s),
       {{"Double, indented.", 2, 0.4, 0}, {"Single.", 1, 0, 0}, {"", 1, 0, 0}}},
      // Lines end in 12 (single) or 13 (double).
      {"layout 6 generation 2",
       testing::FirstChoiceDocument('2', "Single.\x0c    Double.\x0dSingle again.\x0c\x0e"),
       {{"Single.", 1, 0, 0}, {"Double.", 2, 0.4, 0}, {"Single again.", 1, 0, 0}}},
      // Flag bytes: 0x10 a line that goes on, 0x50 0x01 the last line.
      {"layout 6 generation 3",
       testing::FirstChoiceDocument('3',
                                    "\x10   First\r\x50\x01"
                                    "second.\r\x50\x01Plain.\r\x0e"),
       {{"First second.", 1, 0, 0.3}, {"Plain.", 1, 0, 0}}},
  };
  testing::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto paragraphs = Paragraphs(dir.Write("doc.pfs", c.document));
    std::string texts;
    for (const auto& p : paragraphs) texts += "[" + p.second + "]";
    ASSERT_EQ(paragraphs.size(), c.paragraphs.size()) << texts;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
      const auto& [props, text] = paragraphs[i];
      const Shape& want = c.paragraphs[i];
      EXPECT_EQ(text, want.text) << i;
      // The pitch in points, twelve to the single line.
      EXPECT_DOUBLE_EQ(Num(props, "fo:line-height"), 12 * want.lineHeight) << i << ' ' << text;
      EXPECT_DOUBLE_EQ(Num(props, "fo:margin-left"), want.left) << i << ' ' << text;
      EXPECT_DOUBLE_EQ(Num(props, "fo:text-indent"), want.indent) << i << ' ' << text;
      EXPECT_EQ(Prop(props, "fo:text-align"), want.align) << i << ' ' << text;
    }
  }
}

TEST(ParagraphLayout, APageBreakInsideAParagraphSplitsItThere) {
  struct PageCase {
    const char* name;
    std::string document;
    std::vector<std::pair<std::string, std::string>> paragraphs;  // text, fo:break-before
  };
  const PageCase cases[] = {
      {"embedded command",
       testing::LayoutDocument("WRD PC2", "", "", "\rBefore *NEW PAGE* after.\rNext.\r\x0e"),
       {{"Before ", ""}, {" after.", "page"}, {"Next.", ""}}},
      // A page-break line between two lines of one paragraph.
      {"page-break line",
       testing::FirstChoiceDocument('3', "\x10One\r\x08\r\x50\x01two.\r\x50\x01Next.\r\x0e"),
       {{"One ", ""}, {"two.", "page"}, {"Next.", ""}}},
  };
  testing::ScratchDir dir;
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto paragraphs = Paragraphs(dir.Write("doc.pfs", c.document));
    ASSERT_EQ(paragraphs.size(), c.paragraphs.size());
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
      EXPECT_EQ(paragraphs[i].second, c.paragraphs[i].first) << i;
      EXPECT_EQ(Prop(paragraphs[i].first, "fo:break-before"), c.paragraphs[i].second) << i;
    }
  }
}

TEST(ParagraphLayout, ARulerLineIndentsTheParagraphsAfterIt) {
  // Margins at columns 10 and 70, then a ruler line with them at 20 and 60.
  const std::string ruler =
      "\x0c\x00\x00\x00"s + std::string(20, '-') + "[" + std::string(39, '-') + "]\r";
  testing::ScratchDir dir;
  auto paragraphs = Paragraphs(dir.Write(
      "doc.pfs",
      testing::FirstChoiceDocument('3', "\x50\x01Wide.\r" + ruler + "\x50\x01Narrow.\r\x0e")));
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[1].second, "Narrow.");
  EXPECT_DOUBLE_EQ(Num(paragraphs[0].first, "fo:margin-left"), 0.0);
  EXPECT_EQ(paragraphs[0].first["fo:margin-right"], nullptr);
  EXPECT_DOUBLE_EQ(Num(paragraphs[1].first, "fo:margin-left"), 1.0);
  EXPECT_DOUBLE_EQ(Num(paragraphs[1].first, "fo:margin-right"), 1.0);
}

// Centring, right alignment and justification as the printout had them; a
// file to join or a graph to print is a visible note.
const std::string kCommands =
    "\r*CENTER*Title\r*R*\rDated\r*JY Y*Justified text.\rStill justified.\r"
    "*JY N*Left again.\r*JOIN part2*\r\x0e";

TEST(ParagraphLayout, EmbeddedCommandsAlignTheirParagraphs) {
  testing::ScratchDir dir;
  auto paragraphs = Paragraphs(dir.Write("doc.pfs", testing::WriteDocument(2, "", "", kCommands)));
  const std::pair<const char*, const char*> want[] = {{"Title", "center"},
                                                      {"Dated", "end"},
                                                      {"Justified text.", "justify"},
                                                      {"Still justified.", "justify"},
                                                      {"Left again.", "left"},
                                                      {"*JOIN part2*", "left"}};
  ASSERT_EQ(paragraphs.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(paragraphs[i].second, want[i].first) << i;
    EXPECT_EQ(Prop(paragraphs[i].first, "fo:text-align"), want[i].second) << i;
  }
}

TEST(ParagraphLayout, AJoinCommandIsANoteInEveryFormat) {
  testing::ScratchDir dir;
  std::string path = dir.Write("doc.pfs", testing::WriteDocument(2, "", "", kCommands));
  auto convert = [&](const char* format, bool commands) {
    std::unique_ptr<Writer> writer =
        MakeWriter(*FindFormat(format), {Cp437(), commands, "doc", {}});
    std::ostringstream out;
    HostSettings settings;
    RunFilter(path, &writer->calls(out), settings);
    std::string error;
    EXPECT_TRUE(writer->finish(out, error)) << error;
    return out.str();
  };
  struct Case {
    const char* format;
    bool commands;
    const char* fragment;
  };
  const Case cases[] = {
      {"text", false, "Left again.\n[*JOIN part2*]\n"},
      {"html", false, "<mark class=\"note\">*JOIN part2*</mark></p>"},
      {"fodt", false, "*JOIN part2*</text:span></text:p></office:annotation></text:p>"},
      {"text", true, "Left again.\n*JOIN part2*\n"},
  };
  for (const Case& c : cases) {
    std::string out = convert(c.format, c.commands);
    EXPECT_NE(out.find(c.fragment), std::string::npos)
        << c.format << " lacks " << c.fragment << "\n"
        << out.substr(0, 3000);
  }
}

}  // namespace
}  // namespace pfsconv
