// The ODT and FODT writers give the bytes that libodfgen gave (meta:generator
// aside, which no longer names it, and the ODF version with what 1.2 moved), for call sequences
// that the examples' goldens do not reach: styles shared between and kept apart across the header,
// the footer and the body, many distinct styles, empty documents, comments, spaces, page spans and
// metadata.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <string>

#include "formats/odt_text_generator.h"
#include "formats/write_all.h"
#include "formats/zip_writer.h"
#include "odfgen/odfgen_reference.h"
#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

using Doc = librevenge::RVNGTextInterface;
using librevenge::RVNGPropertyList;

RVNGPropertyList Look(const char* align, double left, double indent = 0, int tabs = 0,
                      bool pageBreak = false) {
  RVNGPropertyList look = Props({{"fo:text-align", align}});
  look.insert("fo:margin-left", left);
  look.insert("fo:text-indent", indent);
  look.insert("fo:line-height", 1.0, librevenge::RVNG_PERCENT);
  if (pageBreak) look.insert("fo:break-before", "page");
  if (tabs > 0) {
    librevenge::RVNGPropertyListVector stops;
    for (int i = 0; i < tabs; ++i) stops.append(RvngTabStop(0.5 + i, i % 2 == 0 ? "left" : "char"));
    look.insert("style:tab-stops", stops);
  }
  return look;
}

const RVNGPropertyList kAll = Props({{"librevenge:occurrence", "all"}});
const RVNGPropertyList kBold = Props({{"fo:font-weight", "bold"}});
const RVNGPropertyList kItalic = Props({{"fo:font-style", "italic"}});

void Paragraph(Doc& doc, const RVNGPropertyList& look,
               std::initializer_list<std::pair<RVNGPropertyList, const char*>> runs) {
  doc.openParagraph(look);
  for (const auto& [span, text] : runs) {
    doc.openSpan(span);
    if (*text != '\0') doc.insertText(text);
    doc.closeSpan();
  }
  doc.closeParagraph();
}

void Comment(Doc& doc, const char* text) {
  doc.openComment(RVNGPropertyList());
  Paragraph(doc, RVNGPropertyList(), {{RVNGPropertyList(), text}});
  doc.closeComment();
}

// Metadata as the play sends it, a page span around `body`.
void Document(Doc& doc, const std::function<void(Doc&)>& body,
              const RVNGPropertyList& page = RVNGPropertyList()) {
  doc.setDocumentMetaData(Props({{"dc:title", "T & <x>"},
                                 {"dc:description", "Original format: Y"},
                                 {"dc:date", "2001-02-03T04:05:06Z"},
                                 {"dc:language", "de-CH"},
                                 {"meta:generator", "pfsconv 1.0.0"}}));
  doc.startDocument(RVNGPropertyList());
  doc.openPageSpan(page);
  body(doc);
  doc.closePageSpan();
  doc.endDocument();
}

const std::pair<const char*, std::function<void(Doc&)>> kSequences[] = {
    {"nothing at all",
     [](Doc& doc) {
       doc.startDocument(RVNGPropertyList());
       doc.endDocument();
     }},
    {"a page span without paragraphs", [](Doc& doc) { Document(doc, [](Doc&) {}); }},
    {"styles shared by header and footer, apart from the body's",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         d.openHeader(kAll);
         Paragraph(d, Look("center", 0, 0, 2), {{kItalic, "Head"}, {RVNGPropertyList(), "er"}});
         Paragraph(d, Look("left", 0), {{kBold, "Second"}});
         d.closeHeader();
         d.openFooter(kAll);
         Paragraph(d, Look("left", 0), {{kBold, "Foot"}});
         Paragraph(d, Look("end", 0.5), {{RVNGPropertyList(), "Page"}});
         d.closeFooter();
         Paragraph(d, Look("center", 0, 0, 2), {{kItalic, "Same look"}, {kBold, " as the header"}});
         Paragraph(d, Look("center", 0, 0, 2), {{RVNGPropertyList(), "again"}});
         Paragraph(d, Look("left", 0), {{kBold, ""}});
       });
     }},
    {"a footer alone, then a header that comes late and replaces another",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         d.openFooter(kAll);
         Paragraph(d, Look("end", 0), {{RVNGPropertyList(), "F"}});
         d.closeFooter();
         Paragraph(d, Look("left", 0), {{RVNGPropertyList(), "B"}});
         d.openHeader(kAll);
         Paragraph(d, Look("center", 0), {{RVNGPropertyList(), "H"}});
         d.closeHeader();
         d.openHeader(kAll);
         Paragraph(d, Look("end", 0.2), {{RVNGPropertyList(), "H again"}});
         d.closeHeader();
         Paragraph(d, Look("left", 0), {{RVNGPropertyList(), "C"}});
       });
     }},
    {"many distinct styles, in the order of their names",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         d.openHeader(kAll);
         Paragraph(d, Look("center", 0.1), {{RVNGPropertyList(), "H"}});
         d.closeHeader();
         for (int i = 0; i < 150; ++i) {
           // Indents past some tab stops, which are then dropped.
           Paragraph(
               d,
               Look(i % 3 ? "left" : "justify", (i % 40) / 10.0, 0.1 * (i % 3), i % 4, i % 17 == 0),
               {{i % 2 ? kItalic : kBold, "t"}, {RVNGPropertyList(), i % 5 ? "u" : ""}});
         }
       });
     }},
    {"comments in the header and the body",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         d.openHeader(kAll);
         d.openParagraph(Look("left", 0));
         Comment(d, "in the header");
         d.closeParagraph();
         d.closeHeader();
         d.openParagraph(Look("left", 0));
         Comment(d, "first & <only>");
         d.closeParagraph();
         d.openParagraph(Look("left", 0));
         d.openSpan(kBold);
         d.insertText("before ");
         d.closeSpan();
         Comment(d, " note ");
         d.insertText(" after");
         d.closeParagraph();
       });
     }},
    {"spaces, tabs, breaks and characters to escape",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         d.openParagraph(RVNGPropertyList());
         d.insertText("  lead  double\tc\nd ");
         d.insertSpace();
         d.insertTab();
         d.insertLineBreak();
         d.insertText(" \x01 &<>\"' end ");
         d.closeParagraph();
         d.openParagraph(Look("left", 0.5, 0, 3));
         d.openSpan(RVNGPropertyList());
         d.closeSpan();
         d.closeParagraph();
       });
     }},
    {"page breaks, margins, spacing, spans of every attribute and a named font",
     [](Doc& doc) {
       RVNGPropertyList page;
       page.insert("fo:page-width", 14.0);
       page.insert("fo:page-height", 8.5);
       page.insert("style:print-orientation", "landscape");
       page.insert("fo:margin-left", 0.7);
       page.insert("fo:margin-right", 1.3);
       Document(
           doc,
           [](Doc& d) {
             RVNGPropertyList spaced = Look("left", 0.3, -0.2, 1, true);
             spaced.insert("fo:margin-right", 0.5);
             spaced.insert("fo:line-height", 1.5, librevenge::RVNG_PERCENT);
             RVNGPropertyList every = Props({{"fo:font-weight", "bold"},
                                             {"fo:font-style", "italic"},
                                             {"style:text-underline-type", "single"},
                                             {"style:text-underline-style", "solid"},
                                             {"style:text-position", "super 58%"}});
             Paragraph(d, spaced, {{every, "x"}, {Props({{"style:font-name", "A & B"}}), "y"}});
             Paragraph(d, spaced, {{every, "x"}});
           },
           page);
     }},
    {"two page spans of one look",
     [](Doc& doc) {
       Document(doc, [](Doc& d) {
         Paragraph(d, Look("left", 0), {{RVNGPropertyList(), "x"}});
         d.closePageSpan();
         d.openPageSpan(RVNGPropertyList());
         Paragraph(d, Look("left", 0), {{RVNGPropertyList(), "y"}});
       });
     }},
};

// Our generator's package of the calls, as the sinks write it.
std::string Ours(const std::function<void(Doc&)>& play, bool flat, bool proportional) {
  ZipMember body(flat ? "body" : "content.xml");
  OdtTextGenerator generator(ChooseTypeface(proportional), flat,
                             [&body](std::string_view xml) { body.Append(xml); });
  play(generator);
  std::ostringstream out;
  std::string error;
  if (flat) {
    body.Close();
    generator.flatHead([&](std::string_view xml) { WriteAll(out, xml, error); });
    body.Read([&](std::string_view xml) { WriteAll(out, xml, error); });
  } else {
    body.Prepend([&generator](const ZipMember::Pieces& take) { generator.contentHead(take); });
    ZipMember mimetype("mimetype", "application/vnd.oasis.opendocument.text", true);
    ZipMember manifest("META-INF/manifest.xml", OdtTextGenerator::manifest());
    ZipMember styles("styles.xml", generator.styles());
    ZipMember meta("meta.xml", generator.meta());
    ZipMember settings("settings.xml", OdtTextGenerator::settings());
    EXPECT_TRUE(WriteZip({&mimetype, &manifest, &body, &styles, &meta, &settings}, out, error));
  }
  EXPECT_EQ(error, "");
  return out.str();
}

// libodfgen's package of the calls.
std::string Theirs(std::unique_ptr<RvngSink> (*make)(const Typeface&),
                   const std::function<void(Doc&)>& play, bool proportional) {
  std::unique_ptr<RvngSink> sink = make(ChooseTypeface(proportional));
  play(sink->document());
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(sink->finish(out, error)) << error;
  return out.str();
}

// The reference's bytes as ours: without the generator's name after ours,
// declaring ODF 1.2 where libodfgen declares 1.1, and with the window's font
// colour among the default paragraph style's text properties, where the
// schema has it, rather than among its paragraph properties.
std::string WithoutOdfgen(std::string xml) {
  static const std::regex kOdfgen(" \\(libodfgen/[0-9.]+\\)</meta:generator>");
  static const std::regex kVersion("office:version=\"1\\.1\"");
  static const std::regex kManifest(
      "(xmlns:manifest=\"[^\"]*\")(><manifest:file-entry manifest:full-path=\"/\")");
  static const std::regex kWindowColour(
      " style:use-window-font-color=\"true\"( style:writing-mode=\"page\"/>)");
  xml = std::regex_replace(xml, kOdfgen, "</meta:generator>");
  xml = std::regex_replace(xml, kVersion, "office:version=\"1.2\"");
  xml =
      std::regex_replace(xml, kManifest, "$1 manifest:version=\"1.2\"$2 manifest:version=\"1.2\"");
  return std::regex_replace(xml, kWindowColour,
                            "$1<style:text-properties style:use-window-font-color=\"true\"/>");
}

TEST(OdtSameBytes, AsLibodfgenGaveForEverySequence) {
  for (const auto& [name, play] : kSequences) {
    for (bool proportional : {false, true}) {
      SCOPED_TRACE(std::string(name) + (proportional ? ", proportional" : ""));
      std::map<std::string, std::string> ours = ByName(ReadZip(Ours(play, false, proportional)));
      std::map<std::string, std::string> theirs =
          ByName(ReadZip(Theirs(MakeOdfgenOdtSink, play, proportional)));
      ASSERT_EQ(ours.size(), theirs.size());
      for (const auto& [member, bytes] : theirs) {
        EXPECT_TRUE(ours[member] == WithoutOdfgen(bytes)) << member << " differs:\n"
                                                          << ours[member] << "\n"
                                                          << bytes;
      }
      const std::string flat = Ours(play, true, proportional);
      EXPECT_TRUE(flat == WithoutOdfgen(Theirs(MakeOdfgenFodtSink, play, proportional)))
          << "the flat file differs:\n"
          << flat;
      EXPECT_EQ(CheckMarkup(flat, false), "");
    }
  }
}

}  // namespace
}  // namespace pfsconv::sinktest
