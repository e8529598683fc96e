// The ODT and FODT writers give the bytes that libodfgen gives (meta:generator
// aside, which no longer names it, and the ODF version with what 1.2 moved)
// for the calls the bridge makes of the same document, for documents that
// the examples' goldens do not reach: styles shared between and kept apart
// across the header, the footer and the body, many distinct styles, empty
// documents, notes, spaces and metadata.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "odfgen/odfgen_reference.h"
#include "rvng/rvng_bridge.h"
#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

using Doc = TextDocument;

// A format of its own id each time, twips from inches.
ParagraphFormat Look(Align align, double left, double indent = 0, int tabs = 0) {
  // The counter is never reset, so even two calls with equal arguments give different ids, and the
  // same sequence played to each writer in turn carries different ids every time. The comparison
  // can hold only while no id reaches the output.
  static std::uint32_t id = 0;
  std::vector<TabStop> stops;
  // Stops fall at 720, 2160 and 3600 twips, that is 0.5, 1.5 and 2.5 inches, with the flag set on
  // every second one.
  for (int i = 0; i < tabs; ++i) stops.push_back({720 + 1440 * i, i % 2 != 0});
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
  DocumentInfo info;
  // Markup characters in the title make the comparison cover escaping in the metadata too.
  info.title = "T & <x>";
  info.description = "Original format: Y";
  info.date = "2001-02-03T04:05:06Z";
  info.language = "de-CH";
  info.generator = "pfsconv 1.0.0";
  doc.Begin(info, page);
  body(doc);
  doc.End();
}

// Each function is played afresh for every render, to our sink and to the bridge alike, so it has
// to make the same calls each time and keep nothing from one run to the next.
const std::pair<const char*, std::function<void(Doc&)>> kSequences[] = {
    {"a page without paragraphs", [](Doc& doc) { Document(doc, [](Doc&) {}); }},
    {"styles shared by header and footer, apart from the body's",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         // Both formats are reused below under the same id: `centred` in the header and the body,
         // `left` in the header, the footer and the body.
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
         // Looks like `centred` but has an id of its own, so styles have to be matched by their
         // properties.
         d.Paragraph(Look(Align::kCenter, 0, 0, 2), false, Runs{{0, "again", false}});
         // A bold run without text, to compare what an empty span leaves behind.
         d.Paragraph(left, false, Runs{{kBold, "", false}});
       });
     }},
    {"a footer alone, then a header that comes late and replaces another",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         Region(d, RegionKind::kFooter, Look(Align::kRight, 0), {{0, "F", false}});
         d.Paragraph(Look(Align::kLeft, 0), false, Runs{{0, "B", false}});
         // Sent after body text and at once replaced by a header with another alignment, indent
         // and text.
         Region(d, RegionKind::kHeader, Look(Align::kCenter, 0), {{0, "H", false}});
         Region(d, RegionKind::kHeader, Look(Align::kRight, 0.2), {{0, "H again", false}});
         d.Paragraph(Look(Align::kLeft, 0), false, Runs{{0, "C", false}});
       });
     }},
    {"many distinct styles, in the order of their names",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         Region(d, RegionKind::kHeader, Look(Align::kCenter, 0.1), {{0, "H", false}});
         // Alignment and indents repeat after 120 paragraphs (3 times 40), so the last 30 bring
         // new ids for looks already used. At i = 39 the left indent is 3.9 inches, past all three
         // stops.
         for (int i = 0; i < 150; ++i) {
           // Indents past some tab stops, which are then dropped.
           d.Paragraph(
               Look(i % 3 ? Align::kLeft : Align::kJustify, (i % 40) / 10.0, 0.1 * (i % 3), i % 4),
               i % 17 == 0,
               Runs{{i % 2 ? kItalic : kBold, "t", false}, {0, i % 5 ? "u" : "", false}});
         }
       });
     }},
    {"notes in the header and the body",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         Region(d, RegionKind::kHeader, Look(Align::kLeft, 0), {{0, "in the header", true}});
         d.Paragraph(Look(Align::kLeft, 0), false, Runs{{0, "first & <only>", true}});
         // The note stands between two text runs, so the paragraph has to resume after it.
         d.Paragraph(Look(Align::kLeft, 0), false,
                     Runs{{kBold, "before ", false}, {0, " note ", true}, {0, " after", false}});
       });
     }},
    {"spaces, tabs and characters to escape",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         // Spaces also meet across the runs: the first ends with one and the second begins with
         // one, so collapsing cannot be decided run by run. XML 1.0 has no way to write the
         // character \x01, not even as a reference.
         d.Paragraph(Look(Align::kLeft, 0), false,
                     Runs{{0, "  lead  double\tc d ", false},
                          {0, " \t", false},
                          {0, " \x01 &<>\"' end ", false}});
         // The first stop, at 720 twips, falls exactly on the left indent of 0.5 inch: the edge
         // between a stop that is kept and one that is dropped.
         d.Paragraph(Look(Align::kLeft, 0.5, 0, 3), false, Runs{{0, "", false}});
       });
     }},
    {"page breaks, margins, spacing, spans of every attribute, a landscape page",
     [](Doc& doc) {
       PageLayout page;
       page.width = 14;
       page.height = 8.5;
       // Unequal margins, so that swapping left and right would show.
       page.marginLeft = 0.7;
       page.marginRight = 1.3;
       Document(
           doc,
           [](Doc& d) {
             // The negative indent hangs the first line: it starts at 0.3 - 0.2 = 0.1 inch.
             ParagraphFormat spaced = Look(Align::kLeft, 0.3, -0.2, 1);
             spaced.marginRight = 720;
             spaced.spacing = 360;
             const unsigned every = kBold | kItalic | kUnderline | kSuper;
             d.Paragraph(spaced, true, Runs{{every, "x", false}, {kSub, "y", false}});
             // Repeats the format and the first span, so that styles already made come up again
             // after a page break.
             d.Paragraph(spaced, true, Runs{{every, "x", false}});
           },
           page);
     }},
};

// Our sink's bytes of the document.
std::string Ours(std::unique_ptr<Sink> (*make)(const Typeface&),
                 const std::function<void(Doc&)>& play, bool proportional) {
  return RenderPlayed(make, play, proportional);
}

// libodfgen's, of the bridge's calls.
std::string Theirs(std::unique_ptr<RvngSink> (*make)(const Typeface&),
                   const std::function<void(Doc&)>& play, bool proportional) {
  std::unique_ptr<RvngSink> sink = make(ChooseTypeface(proportional));
  RvngBridge bridge(sink->document());
  play(bridge);
  std::ostringstream out;
  std::string error;
  // An EXPECT, since ASSERT_TRUE returns without a value and cannot be used in a function that
  // returns a string. After a failure the caller still compares whatever was written.
  EXPECT_TRUE(sink->finish(out, error)) << error;
  return out.str();
}

TEST(OdtSameBytes, AsLibodfgenGaveForEverySequence) {
  for (const auto& [name, play] : kSequences) {
    for (bool proportional : {false, true}) {
      SCOPED_TRACE(std::string(name) + (proportional ? ", proportional" : ""));
      // Keyed by member name, so the order of members within the package is not compared.
      std::map<std::string, std::string> ours =
          ByName(ReadZip(Ours(MakeOdtSink, play, proportional)));
      std::map<std::string, std::string> theirs =
          ByName(ReadZip(Theirs(MakeOdfgenOdtSink, play, proportional)));
      ASSERT_EQ(ours.size(), theirs.size());
      for (const auto& [member, bytes] : theirs) {
        // Comparing inside EXPECT_TRUE keeps gtest from printing its own account of two long
        // strings. The second text printed is libodfgen's before WithoutOdfgen, so it also shows
        // differences that are expected.
        EXPECT_TRUE(ours[member] == WithoutOdfgen(bytes)) << member << " differs:\n"
                                                          << ours[member] << "\n"
                                                          << bytes;
      }
      const std::string flat = Ours(MakeFodtSink, play, proportional);
      EXPECT_TRUE(flat == WithoutOdfgen(Theirs(MakeOdfgenFodtSink, play, proportional)))
          << "the flat file differs:\n"
          << flat;
      // Equal bytes say nothing about whether the markup itself is sound, so it is checked
      // separately; an empty string means no complaint.
      EXPECT_EQ(CheckMarkup(flat, false), "");
    }
  }
}

}  // namespace
}  // namespace pfsconv::sinktest
