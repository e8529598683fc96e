// The ODT and FODT writers' bytes of call sequences that the examples'
// goldens do not reach, against reviewed golden files: styles shared between
// and kept apart across the header, the footer and the body, many distinct
// styles, empty documents, notes, spaces and metadata.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

using Doc = TextDocument;

// A format of its own id each time, twips from inches.
ParagraphFormat Look(Align align, double left, double indent = 0, int tabs = 0) {
  // The count runs on through every sequence, so a sequence played again gets new ids, and two
  // calls with equal arguments still give two formats.
  static std::uint32_t id = 0;
  std::vector<TabStop> stops;
  // Stops stand at 720, 2160 and 3600 twips, that is 0.5, 1.5 and 2.5 inches; the second one has
  // its flag set.
  for (int i = 0; i < tabs; ++i) stops.push_back({720 + 1440 * i, i % 2 != 0});
  // An inch is 1440 twips, so 0.5 gives 720; the casts cut off a fraction instead of rounding.
  return Format(++id, align, static_cast<std::int32_t>(left * 1440),
                static_cast<std::int32_t>(indent * 1440), 240, stops);
}

using Runs = std::vector<pfsconv::Run>;

void Region(Doc& doc, RegionKind kind, const ParagraphFormat& format, const Runs& runs) {
  const RegionParagraph paragraph[] = {{format, runs}};
  doc.Region(kind, paragraph);
}

// The metadata as the model sends it, a page around `body`.
void Document(Doc& doc, const std::function<void(Doc&)>& body, const PageLayout& page = {}) {
  // The title needs escaping in XML, and the fixed date and generator keep the golden bytes the
  // same from one day and version to the next.
  DocumentInfo info;
  info.title = "T & <x>";
  info.description = "Original format: Y";
  info.date = "2001-02-03T04:05:06Z";
  info.language = "de-CH";
  info.generator = "pfsconv 1.0.0";
  doc.Begin(info, page);
  body(doc);
  doc.End();
}

// Each with its golden file's name.
const std::tuple<const char*, const char*, std::function<void(Doc&)>> kSequences[] = {
    {"empty-page", "a page without paragraphs", [](Doc& doc) { Document(doc, [](Doc&) {}); }},
    {"shared-styles", "styles shared by header and footer, apart from the body's",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         // One format object serves several places: centred goes to the header and the body, left
         // to the header, the footer and the body.
         const ParagraphFormat centred = Look(Align::kCenter, 0, 0, 2),
                               left = Look(Align::kLeft, 0);
         const Runs head[] = {{{kItalic, "Head", false}, {0, "er", false}},
                              {{kBold, "Second", false}}};
         const RegionParagraph header[] = {{centred, head[0]}, {left, head[1]}};
         d.Region(RegionKind::kHeader, header);
         const ParagraphFormat right = Look(Align::kRight, 0.5);
         const Runs foot[] = {{{kBold, "Foot", false}}, {{0, "Page", false}}};
         const RegionParagraph footer[] = {{left, foot[0]}, {right, foot[1]}};
         d.Region(RegionKind::kFooter, footer);
         d.Paragraph(centred, false,
                     Runs{{kItalic, "Same look", false}, {kBold, " as the header", false}});
         // Equal to centred in every value but with a new id, so the body has two formats of one
         // look.
         d.Paragraph(Look(Align::kCenter, 0, 0, 2), false, Runs{{0, "again", false}});
         // A paragraph whose only run has an attribute but no text.
         d.Paragraph(left, false, Runs{{kBold, "", false}});
       });
     }},
    {"late-header", "a footer alone, then a header that comes late and replaces another",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         Region(d, RegionKind::kFooter, Look(Align::kRight, 0), {{0, "F", false}});
         d.Paragraph(Look(Align::kLeft, 0), false, Runs{{0, "B", false}});
         Region(d, RegionKind::kHeader, Look(Align::kCenter, 0), {{0, "H", false}});
         // Alignment and margin differ from those of the header before, so anything left over from
         // that one would show in the bytes.
         Region(d, RegionKind::kHeader, Look(Align::kRight, 0.2), {{0, "H again", false}});
         d.Paragraph(Look(Align::kLeft, 0), false, Runs{{0, "C", false}});
       });
     }},
    {"many-styles", "many distinct styles, in the order of their names",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         Region(d, RegionKind::kHeader, Look(Align::kCenter, 0.1), {{0, "H", false}});
         // Alignment and indent repeat every 3 paragraphs, margins every 40 and tab stops every 4,
         // so the looks repeat after 120: paragraph 120 looks like paragraph 0 but has its own id.
         // Paragraph 37 has a margin of 3.7 inches, past its single stop at 0.5.
         for (int i = 0; i < 150; ++i) {
           // Indents past some tab stops, which are then dropped.
           d.Paragraph(
               Look(i % 3 ? Align::kLeft : Align::kJustify, (i % 40) / 10.0, 0.1 * (i % 3), i % 4),
               i % 17 == 0,
               Runs{{i % 2 ? kItalic : kBold, "t", false}, {0, i % 5 ? "u" : "", false}});
         }
       });
     }},
    {"notes", "notes in the header and the body",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         Region(d, RegionKind::kHeader, Look(Align::kLeft, 0), {{0, "in the header", true}});
         // Here the note is all the paragraph has; in the next one it stands between two runs of
         // text, with spaces at its own edges.
         d.Paragraph(Look(Align::kLeft, 0), false, Runs{{0, "first & <only>", true}});
         d.Paragraph(Look(Align::kLeft, 0), false,
                     Runs{{kBold, "before ", false}, {0, " note ", true}, {0, " after", false}});
       });
     }},
    {"spaces", "spaces, tabs and characters to escape",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         // Spaces also meet across the runs: the first run ends in one and the second starts with
         // one. The last run ends the paragraph with a space and holds a control character that
         // XML 1.0 does not allow.
         d.Paragraph(Look(Align::kLeft, 0), false,
                     Runs{{0, "  lead  double\tc d ", false},
                          {0, " \t", false},
                          {0, " \x01 &<>\"' end ", false}});
         d.Paragraph(Look(Align::kLeft, 0.5, 0, 3), false, Runs{{0, "", false}});
       });
     }},
    {"page-breaks", "page breaks, margins, spacing, spans of every attribute, a landscape page",
     [](Doc& doc) {
       PageLayout page;
       page.width = 14;
       page.height = 8.5;
       // The side margins are unequal so that a mix-up of left and right would change the output.
       page.marginLeft = 0.7;
       page.marginRight = 1.3;
       Document(
           doc,
           [](Doc& d) {
             // A hanging indent: the margin is 432 twips and the first line starts 288 before it,
             // at 144.
             ParagraphFormat spaced = Look(Align::kLeft, 0.3, -0.2, 1);
             spaced.marginRight = 720;
             spaced.spacing = 360;
             const unsigned every = kBold | kItalic | kUnderline | kSuper;
             d.Paragraph(spaced, true, Runs{{every, "x", false}, {kSub, "y", false}});
             // The same format and attributes as before, so both the paragraph's and the span's
             // look come up a second time.
             d.Paragraph(spaced, true, Runs{{every, "x", false}});
           },
           page);
     }},
};

// Every member of the ODT package and the flat file, as one text to
// compare: a line "--- NAME" before each.
std::string Written(const std::function<void(Doc&)>& play, bool proportional) {
  std::string text;
  for (const auto& [member, bytes] :
       ByName(ReadZip(RenderPlayed(MakeOdtSink, play, proportional)))) {
    // The added line break puts the next "---" on a line of its own even when a member ends
    // without one.
    text += "--- " + member + "\n" + bytes + "\n";
  }
  const std::string flat = RenderPlayed(MakeFodtSink, play, proportional);
  // A failure here does not stop the function, and the check also runs when the golden files are
  // being written.
  EXPECT_EQ(CheckMarkup(flat, false), "");
  return text + "--- flat\n" + flat + "\n";
}

// With PFS_REGEN_GOLDEN=1 (scripts/regen-golden) the files are written
// instead of compared; review their diff before committing it.
TEST(OdfSequences, EverySequenceGivesItsGoldenBytes) {
  // Only the variable's presence counts: an empty value or 0 also turns writing on.
  const bool regen = std::getenv("PFS_REGEN_GOLDEN") != nullptr;
  const std::string dir = std::string(PFS_SOURCE_DIR) + "/tests/cli/golden/odf-sequences/";
  for (const auto& [file, name, play] : kSequences) {
    for (bool proportional : {false, true}) {
      SCOPED_TRACE(std::string(name) + (proportional ? ", proportional" : ""));
      // The sequence "notes" thus has notes.odf and notes-proportional.odf.
      const std::string path = dir + file + (proportional ? "-proportional" : "") + ".odf";
      const std::string written = Written(play, proportional);
      if (regen) {
        std::ofstream(path, std::ios::binary) << written;
        continue;
      }
      std::ifstream golden(path, std::ios::binary);
      // A missing file ends the whole test here, while differing bytes below let the other
      // sequences go on and be reported in the same run.
      ASSERT_TRUE(golden) << path << ": no golden file (run scripts/regen-golden)";
      const std::string expected((std::istreambuf_iterator<char>(golden)),
                                 std::istreambuf_iterator<char>());
      EXPECT_TRUE(written == expected) << path << " differs; the output:\n" << written;
    }
  }
}

}  // namespace
}  // namespace pfsconv::sinktest
