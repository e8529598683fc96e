// The WordprocessingML package: its parts, and the look of the sample in them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sink_fixture.h"

namespace pfsconv {
namespace {

using sinktest::ByName;
using sinktest::CheckMarkup;
using sinktest::Format;
using sinktest::ReadZip;
using sinktest::Render;
using sinktest::RenderPlayed;

TEST(DocxSink, PackagesEveryPartItsTypeAndRelationshipName) {
  std::map<std::string, std::string> parts = ByName(ReadZip(Render(MakeDocxSink)));
  const std::string& types = parts["[Content_Types].xml"];
  const std::string& rels = parts["word/_rels/document.xml.rels"];
  struct Part {
    const char* name;
    const char* type;    // of the override, after the common prefix
    const char* target;  // in the document's relationships; null: the package's
  } cases[] = {
      {"word/document.xml", "officedocument.wordprocessingml.document.main+xml", nullptr},
      {"word/styles.xml", "officedocument.wordprocessingml.styles+xml", "styles.xml"},
      {"word/settings.xml", "officedocument.wordprocessingml.settings+xml", "settings.xml"},
      {"word/fontTable.xml", "officedocument.wordprocessingml.fontTable+xml", "fontTable.xml"},
      {"word/header1.xml", "officedocument.wordprocessingml.header+xml", "header1.xml"},
      {"word/footer1.xml", "officedocument.wordprocessingml.footer+xml", "footer1.xml"},
      {"docProps/core.xml", "package.core-properties+xml", nullptr},
      {"docProps/app.xml", "officedocument.extended-properties+xml", nullptr},
  };
  for (const Part& part : cases) {
    ASSERT_TRUE(parts.count(part.name)) << part.name;
    EXPECT_EQ(CheckMarkup(parts[part.name], false), "") << part.name;
    EXPECT_NE(types.find(std::string("PartName=\"/") + part.name + "\" ContentType=\"" +
                         "application/vnd.openxmlformats-" + part.type + "\""),
              std::string::npos)
        << part.name;
    if (part.target != nullptr) {
      EXPECT_NE(rels.find(std::string("Target=\"") + part.target + "\""), std::string::npos)
          << part.name;
    }
  }
  // No note in the sample: no comments part, and nothing names one.
  EXPECT_FALSE(parts.count("word/comments.xml"));
  EXPECT_EQ(types.find("comments"), std::string::npos);
  EXPECT_NE(parts["_rels/.rels"].find("Target=\"word/document.xml\""), std::string::npos);
}

// What each part must carry for a word processor to see the layout.
TEST(DocxSink, PartsCarryTextLayoutAndRegions) {
  std::map<std::string, std::string> parts = ByName(ReadZip(Render(MakeDocxSink)));
  struct Case {
    const char* part;
    const char* fragment;
  } cases[] = {
      // Stops from the text area's left edge, as Word measures them.
      {"word/document.xml",
       "<w:tabs><w:tab w:val=\"left\" w:pos=\"2160\"/><w:tab w:val=\"decimal\" "
       "w:pos=\"4320\"/></w:tabs>"},
      {"word/document.xml", "<w:ind w:left=\"720\" w:right=\"0\" w:hanging=\"360\"/>"},
      {"word/document.xml",
       "<w:pPr><w:pageBreakBefore/><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"480\" "
       "w:lineRule=\"exact\"/>"},
      {"word/document.xml", "<w:jc w:val=\"center\"/>"},
      {"word/document.xml", "<w:jc w:val=\"right\"/>"},
      {"word/document.xml",
       "<w:r><w:t xml:space=\"preserve\">Item</w:t><w:tab/></w:r><w:r><w:rPr><w:b/><w:bCs/>"
       "<w:u w:val=\"single\"/></w:rPr><w:t xml:space=\"preserve\">A &amp; &lt;B&gt;</w:t>"},
      {"word/document.xml", "<w:tab/><w:t xml:space=\"preserve\">12.50</w:t></w:r>"},
      {"word/document.xml",
       "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:t xml:space=\"preserve\">2</w:t>"},
      {"word/document.xml", "&quot;quoted&quot;"},
      // The letter page with the sample's 1.5 in right margin, the regions at the margins.
      {"word/document.xml",
       "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
       "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/><w:pgSz w:w=\"12240\" "
       "w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"2160\" w:bottom=\"1440\" "
       "w:left=\"1440\" w:header=\"1440\" w:footer=\"1440\" w:gutter=\"0\"/></w:sectPr>"
       "</w:body></w:document>"},
      // A blank row between the body and the header and the footer.
      {"word/header1.xml",
       "<w:p><w:pPr><w:pStyle w:val=\"Header\"/><w:spacing w:before=\"0\" w:after=\"240\" "
       "w:line=\"240\" w:lineRule=\"exact\"/>"},
      {"word/footer1.xml",
       "<w:p><w:pPr><w:pStyle w:val=\"Footer\"/><w:spacing w:before=\"240\" w:after=\"0\" "
       "w:line=\"240\" w:lineRule=\"exact\"/>"},
      {"word/header1.xml", ">Page header</w:t></w:r></w:p></w:hdr>"},
      {"word/footer1.xml", ">Page footer</w:t></w:r></w:p></w:ftr>"},
      {"word/styles.xml",
       "<w:rFonts w:ascii=\"Liberation Mono\" w:eastAsia=\"Liberation Mono\" "
       "w:hAnsi=\"Liberation Mono\" w:cs=\"Liberation Mono\"/><w:sz w:val=\"24\"/>"},
      {"word/fontTable.xml",
       "<w:font w:name=\"Liberation Mono\"><w:altName w:val=\"DejaVu Sans Mono\"/><w:family "
       "w:val=\"modern\"/><w:pitch w:val=\"fixed\"/></w:font>"},
      {"docProps/core.xml", "<dc:title>Sample &amp; &lt;Title&gt;</dc:title>"},
      {"docProps/core.xml", "<dc:language>und</dc:language>"},
      {"docProps/app.xml", "<Application>pfsconv test</Application>"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(parts[c.part].find(c.fragment), std::string::npos)
        << c.part << " lacks " << c.fragment;
  }
}

// A note is a comment where it stands in the body; a header has no place
// for one, so there it keeps its brackets. Raised wins over lowered, a
// justified line is "both", the date and the original format reach the
// properties, and a wide page turns.
TEST(DocxSink, NotesBecomeCommentsAndTheRestOfTheLooks) {
  std::map<std::string, std::string> parts =
      ByName(ReadZip(RenderPlayed(MakeDocxSink, [](TextDocument& doc) {
        DocumentInfo info;
        info.title = "t";
        info.description = "Original format: PFS: WRITE B";
        info.date = "2001-02-03T04:05:06Z";
        info.language = "de-CH";
        PageLayout page;
        page.width = 13.9;
        page.height = 8.5;
        doc.Begin(info, page);
        const ParagraphFormat plain = Format(1);
        const pfsconv::Run header[] = {{0, "Head", false}, {0, "*JOIN x*", true}};
        const RegionParagraph headerParagraph[] = {{plain, header}};
        doc.Region(RegionKind::kHeader, headerParagraph);
        const pfsconv::Run body[] = {
            {0, "Before", false}, {0, "*JOIN part2* & more", true}, {kSuper | kSub, "up", false}};
        doc.Paragraph(Format(2, Align::kJustify, 0, 0, 240, {{-10, false}}), false, body);
        doc.End();
      })));
  struct Case {
    const char* part;
    const char* fragment;
  } cases[] = {
      {"word/document.xml",
       "<w:t xml:space=\"preserve\">Before</w:t></w:r><w:commentRangeStart w:id=\"0\"/>"
       "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"},
      {"word/comments.xml",
       "<w:comment w:id=\"0\" w:author=\"pfsconv\" w:date=\"2001-02-03T04:05:06Z\"><w:p>"
       "<w:pPr><w:pStyle w:val=\"CommentText\"/></w:pPr><w:r><w:t xml:space=\"preserve\">"
       "*JOIN part2* &amp; more</w:t></w:r></w:p></w:comment></w:comments>"},
      {"word/header1.xml", "<w:t xml:space=\"preserve\">[*JOIN x*]</w:t>"},
      {"word/document.xml",
       "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:t xml:space=\"preserve\">up"},
      {"word/document.xml", "<w:jc w:val=\"both\"/>"},
      {"word/document.xml", "<w:pgSz w:w=\"20016\" w:h=\"12240\" w:orient=\"landscape\"/>"},
      {"word/styles.xml", "<w:lang w:val=\"de-CH\"/>"},
      {"docProps/core.xml", "<dc:description>Original format: PFS: WRITE B</dc:description>"},
      {"docProps/core.xml",
       "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2001-02-03T04:05:06Z</dcterms:created>"},
      {"[Content_Types].xml", "PartName=\"/word/comments.xml\""},
      {"word/_rels/document.xml.rels", "Target=\"comments.xml\""},
  };
  for (const Case& c : cases) {
    EXPECT_NE(parts[c.part].find(c.fragment), std::string::npos)
        << c.part << " lacks " << c.fragment << "\n"
        << parts[c.part];
  }
  // A stop left of the text area has no place, and no footer part is made.
  EXPECT_EQ(parts["word/document.xml"].find("<w:tabs>"), std::string::npos);
  EXPECT_FALSE(parts.count("word/footer1.xml"));
  EXPECT_EQ(parts["word/document.xml"].find("footerReference"), std::string::npos);
  EXPECT_EQ(CheckMarkup(parts["word/comments.xml"], false), "");
}

// A document without a body paragraph still has one, which Word wants.
TEST(DocxSink, AnEmptyBodyHasAParagraph) {
  std::map<std::string, std::string> parts =
      ByName(ReadZip(RenderPlayed(MakeDocxSink, [](TextDocument& doc) {
        sinktest::BeginSample(doc);
        doc.End();
      })));
  EXPECT_NE(parts["word/document.xml"].find("<w:body><w:p/><w:sectPr>"), std::string::npos)
      << parts["word/document.xml"];
}

}  // namespace
}  // namespace pfsconv
