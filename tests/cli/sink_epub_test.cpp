#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "formats/epub_book_writer.h"
#include "formats/text_relay.h"
#include "model/known_properties.h"
#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

TEST(EpubSink, ZipsTheBookWithMimetypeFirstAndKeepsTheText) {
  std::string bytes = Render(MakeEpubSink);
  ExpectMimetypeFirst(bytes, "application/epub+zip");
  std::vector<ZipEntry> entries = ReadZip(bytes);
  ASSERT_GT(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "mimetype");
  EXPECT_TRUE(entries[0].stored);
  std::map<std::string, std::string> members = ByName(entries);
  ASSERT_TRUE(members.count("META-INF/container.xml"));
  ASSERT_TRUE(members.count("OEBPS/content.opf"));
  std::string text;
  for (const ZipEntry& entry : entries) {
    if (entry.name.ends_with(".xml") || entry.name.ends_with(".opf") ||
        entry.name.ends_with(".ncx") || entry.name.ends_with(".xhtml")) {
      EXPECT_EQ(CheckMarkup(entry.data, false), "") << entry.name;
    }
    if (entry.name.starts_with("OEBPS/sections/")) text += entry.data;
  }
  // Header first and footer last, as the reader pages through the book.
  size_t header = text.find("Page header");
  size_t body = text.find("A &amp; &lt;B&gt;");
  size_t footer = text.find("Page footer");
  ASSERT_NE(body, std::string::npos) << text;
  EXPECT_LT(header, body);
  EXPECT_NE(footer, std::string::npos);
  EXPECT_GT(footer, body);
  EXPECT_NE(members["OEBPS/content.opf"].find("<dc:title>Sample &amp; &lt;Title&gt;</dc:title>"),
            std::string::npos);
  EXPECT_NE(members["OEBPS/toc.xhtml"].find("<head><title>Sample &amp; &lt;Title&gt;</title>"),
            std::string::npos);
}

TEST(EpubSink, IsReproducibleUnderSourceDateEpoch) {
  setenv("SOURCE_DATE_EPOCH", "946684800", 1);
  std::string first = Render(MakeEpubSink);
  std::string second = Render(MakeEpubSink);
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(first, second);
  std::string opf = ByName(ReadZip(first))["OEBPS/content.opf"];
  EXPECT_NE(opf.find(">2000-01-01T00:00:00Z</meta>"), std::string::npos) << opf;
  // A name-based identifier (version 5) of the book's text: another text, another book.
  static const std::regex kIdentifier(
      "<dc:identifier id=\"unique-identifier\">urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-"
      "[89ab][0-9a-f]{3}-[0-9a-f]{12}</dc:identifier>");
  std::smatch identifier;
  ASSERT_TRUE(std::regex_search(opf, identifier, kIdentifier)) << opf;
  const std::string other =
      ByName(ReadZip(Render(MakeEpubSink, [](librevenge::RVNGTextInterface& doc) {
        doc.startDocument({});
        doc.endDocument();
      })))["OEBPS/content.opf"];
  EXPECT_EQ(other.find(identifier.str()), std::string::npos) << other;
  EXPECT_EQ(opf.find("pfsconv-identifier"), std::string::npos) << opf;
}

}  // namespace
}  // namespace pfsconv::sinktest

namespace pfsconv::sinktest {
namespace {

// A book played through the EPUB sink by `play`, its members by name.
struct Book {
  std::vector<ZipEntry> entries;
  std::map<std::string, std::string> members;
  std::vector<std::string> sections;  // in their order in the package
};

Book Play(void (*play)(librevenge::RVNGTextInterface&)) {
  Book book;
  EpubBookWriter writer(ChooseTypeface(false));
  ReadingOrderRelay inOrder(writer);
  TabsAsSpacesRelay spaced(inOrder);
  play(spaced);
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(writer.Write(out, error)) << error;
  book.entries = ReadZip(out.str());
  book.members = ByName(book.entries);
  for (const ZipEntry& entry : book.entries) {
    if (entry.name.ends_with("ml") || entry.name.ends_with(".opf") ||
        entry.name.ends_with(".ncx")) {
      EXPECT_EQ(CheckMarkup(entry.data, false), "") << entry.name << entry.data;
    }
    if (entry.name.starts_with("OEBPS/sections/")) book.sections.push_back(entry.data);
  }
  return book;
}

void Paragraph(librevenge::RVNGTextInterface& doc, const librevenge::RVNGPropertyList& props,
               const char* text) {
  doc.openParagraph(props);
  if (*text != '\0') doc.insertText(text);
  doc.closeParagraph();
}

const librevenge::RVNGPropertyList kPageBreak = Props({{"fo:break-before", "page"}});

// How many times `what` occurs in `text`.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(EpubBook, GivesEachDistinctStyleOneClassAndOneRule) {
  static constexpr int kStyles = 300;
  Book book = Play([](librevenge::RVNGTextInterface& doc) {
    doc.startDocument({});
    doc.openPageSpan({});
    // Each indent twice, the second time as the same properties known by
    // their number, the way the document player sends them.
    auto* known = dynamic_cast<KnownProperties*>(&doc);
    ASSERT_NE(known, nullptr);
    for (int i = 0; i < kStyles; ++i) {
      librevenge::RVNGPropertyList p;
      p.insert("fo:margin-left", i / 100.0, librevenge::RVNG_INCH);
      librevenge::RVNGPropertyList span;
      span.insert("fo:font-size", 6.0 + i, librevenge::RVNG_POINT);
      for (bool numbered : {false, true}) {
        if (numbered) {
          known->openKnownParagraph(p, static_cast<std::uint32_t>(i + 1));
          known->openKnownSpan(span, static_cast<std::uint32_t>(i + 1));
        } else {
          doc.openParagraph(p);
          doc.openSpan(span);
        }
        doc.insertText("x");
        doc.closeSpan();
        doc.closeParagraph();
      }
    }
    doc.closePageSpan();
    doc.endDocument();
  });
  ASSERT_EQ(book.sections.size(), 1u);
  const std::string& section = book.sections[0];
  const std::string& css = book.members["OEBPS/styles/stylesheet.css"];
  for (int i = 0; i < kStyles; ++i) {
    const std::string para = "para" + std::to_string(i), span = "span" + std::to_string(i);
    // Classes are numbered in the order they are first used.
    const std::string pair = "<p class=\"" + para + "\"><span class=\"" + span + "\">x</span></p>";
    EXPECT_EQ(Count(section, pair), 2u) << pair;
    EXPECT_EQ(Count(css, "." + para + " {"), 1u) << para;
    EXPECT_EQ(Count(css, "." + span + " {"), 1u) << span;
  }
  EXPECT_EQ(Count(css, "\n.para"), static_cast<size_t>(kStyles));
  EXPECT_EQ(Count(css, "\n.span"), static_cast<size_t>(kStyles));
  EXPECT_NE(css.find(".para100 { margin:  0px 0px 0px 1.0000in; }"), std::string::npos);
  EXPECT_NE(css.find(".span6 { font-size: 12.0000pt; }"), std::string::npos);
}

// A page break starts a section once the current one has text; the tables
// of contents and the spine list every section, named by its first words,
// which are its title too.
TEST(EpubBook, StartsASectionAtAPageBreakAfterText) {
  Book book = Play([](librevenge::RVNGTextInterface& doc) {
    doc.startDocument({});
    doc.openPageSpan({});
    Paragraph(doc, kPageBreak, "");  // nothing yet to part from
    Paragraph(doc, {}, "");          // an empty line is no text either
    Paragraph(doc, kPageBreak, "");
    Paragraph(doc, {}, "One two three four five six seven");
    Paragraph(doc, kPageBreak, "Second & last");
    Paragraph(doc, Props({{"fo:break-after", "page"}}), "Ends its page");
    doc.closePageSpan();
    doc.openPageSpan({});  // a split has just happened: no second one
    doc.closePageSpan();
    doc.openPageSpan({});  // another page span in the same section: a new one
    Paragraph(doc, {}, "Third");
    doc.closePageSpan();
    doc.endDocument();
  });
  ASSERT_EQ(book.sections.size(), 4u);
  EXPECT_EQ(Count(book.sections[0], "<p "), 4u);
  EXPECT_EQ(Count(book.sections[1], "<p "), 2u);
  EXPECT_NE(book.sections[1].find(">Second &amp; last<"), std::string::npos);
  EXPECT_EQ(Count(book.sections[2], "<p "), 0u) << book.sections[2];
  EXPECT_NE(book.sections[2].find("<body xmlns:epub=\"http://www.idpf.org/2007/ops\"/>"),
            std::string::npos);
  EXPECT_NE(book.sections[3].find(">Third<"), std::string::npos);

  const std::string& nav = book.members["OEBPS/toc.xhtml"];
  const std::string& ncx = book.members["OEBPS/toc.ncx"];
  const std::string& opf = book.members["OEBPS/content.opf"];
  const char* labels[] = {"One two three four five six", "Second &amp; last Ends its page",
                          "Section 3", "Third"};
  for (int i = 0; i < 4; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "section%04d", i + 1);
    const std::string file = "sections/" + std::string(id) + ".xhtml";
    EXPECT_TRUE(book.members.count("OEBPS/" + file)) << file;
    EXPECT_NE(book.members["OEBPS/" + file].find("<title>" + std::string(labels[i]) + "</title>"),
              std::string::npos)
        << file;
    EXPECT_NE(nav.find("<a href=\"" + file + "\">" + labels[i] + "</a>"), std::string::npos) << nav;
    EXPECT_NE(ncx.find("<text>" + std::string(labels[i]) + "</text></navLabel><content src=\"" +
                       file + "\"/>"),
              std::string::npos)
        << ncx;
    EXPECT_NE(opf.find("<item href=\"" + file + "\" id=\"" + id), std::string::npos) << opf;
    EXPECT_NE(opf.find("<itemref idref=\"" + std::string(id) + "\"/>"), std::string::npos);
  }
}

TEST(EpubBook, AnEmptyDocumentIsABookOfOneEmptySection) {
  Book book = Play([](librevenge::RVNGTextInterface& doc) {
    doc.startDocument({});
    doc.endDocument();
  });
  ASSERT_EQ(book.sections.size(), 1u);
  EXPECT_NE(book.sections[0].find("</head><body xmlns:epub=\"http://www.idpf.org/2007/ops\"/>"),
            std::string::npos)
      << book.sections[0];
  EXPECT_NE(book.members["OEBPS/toc.xhtml"].find(">Section 1</a>"), std::string::npos);
  const std::string& opf = book.members["OEBPS/content.opf"];
  // What the document does not say has its defaults.
  EXPECT_NE(opf.find("<dc:title>Unknown Title</dc:title><dc:language>en</dc:language>"),
            std::string::npos)
      << opf;
  EXPECT_EQ(opf.find("dc:creator"), std::string::npos);
  EXPECT_EQ(opf.find("generator"), std::string::npos);
}

TEST(EpubBook, KeepsCommentsInBracketsAndSpacesTabsAndBreaksInTheLine) {
  Book book = Play([](librevenge::RVNGTextInterface& doc) {
    doc.setDocumentMetaData(Props({{"meta:initial-creator", "A. Writer"},
                                   {"meta:generator", "pfsconv test"},
                                   {"dc:date", "1991-03-14T10:20:30.5"}}));
    doc.startDocument({});
    doc.openPageSpan({});
    doc.openParagraph({});
    doc.openSpan({});
    doc.insertText("before");
    doc.closeSpan();
    doc.openComment({});
    doc.openParagraph({});
    doc.openSpan({});
    doc.insertText("a note");
    doc.closeSpan();
    doc.closeParagraph();
    doc.closeComment();
    doc.insertSpace();
    doc.insertSpace();
    doc.insertText("after");
    doc.insertLineBreak();
    doc.insertText("next");
    doc.insertTab();
    doc.insertText("x");
    doc.closeParagraph();
    doc.closePageSpan();
    doc.endDocument();
  });
  ASSERT_EQ(book.sections.size(), 1u);
  const std::string nbsp = "\xC2\xA0";
  // The second space of two is a no-break one, and the tab takes the line to
  // its stop half an inch in (five columns).
  EXPECT_NE(
      book.sections[0].find("<p class=\"para0\"><span class=\"span0\">before</span>[a note] " +
                            nbsp + "after<br/>next" + nbsp + "x</p>"),
      std::string::npos)
      << book.sections[0];
  EXPECT_EQ(Count(book.sections[0], "<p "), 1u);
  const std::string& opf = book.members["OEBPS/content.opf"];
  EXPECT_NE(opf.find("<dc:creator>A. Writer</dc:creator>"), std::string::npos) << opf;
  EXPECT_NE(opf.find("<meta content=\"pfsconv test\" name=\"generator\"/>"), std::string::npos);
  if (std::getenv("SOURCE_DATE_EPOCH") == nullptr) {
    EXPECT_NE(opf.find(">1991-03-14T10:20:30Z</meta>"), std::string::npos) << opf;
  }
}

}  // namespace
}  // namespace pfsconv::sinktest

namespace pfsconv::sinktest {
namespace {

// A zip archive without extensions holds 65535 members: a document of more
// pages than that still makes a whole book, the last section taking the rest.
TEST(EpubBook, PagesPastWhatAZipHoldsGoOnInTheLastSection) {
  static constexpr int kPages = 0xffff;
  Book book = Play([](librevenge::RVNGTextInterface& doc) {
    doc.startDocument({});
    doc.openPageSpan({});
    for (int i = 0; i < kPages; ++i) Paragraph(doc, kPageBreak, "x");
    Paragraph(doc, {}, "the end");
    doc.closePageSpan();
    doc.endDocument();
  });
  ASSERT_EQ(book.entries.size(), 0xfffeu);
  ASSERT_EQ(book.sections.size(), 0xfffeu - 6);
  EXPECT_EQ(Count(book.sections.front(), "<p "), 1u);
  const std::string& last = book.sections.back();
  EXPECT_EQ(Count(last, "<p "), static_cast<size_t>(kPages - (0xfffe - 6) + 2)) << last.size();
  EXPECT_NE(last.find(">the end</p></body></html>"), std::string::npos);
}

}  // namespace
}  // namespace pfsconv::sinktest

namespace pfsconv::sinktest {
namespace {

// A document without page breaks is no single file a reader must load
// whole: past 256 KiB of markup the section ends with the paragraph that
// took it there, no paragraph is cut (one longer than a section stays
// whole), and the tables of contents and its title name every section by
// its first words.
TEST(EpubBook, ALongDocumentWithoutPageBreaksIsSplitAtParagraphEnds) {
  static constexpr int kParagraphs = 3000;
  Book book = Play([](librevenge::RVNGTextInterface& doc) {
    doc.startDocument({});
    doc.openPageSpan({});
    Paragraph(doc, {}, std::string(300000, 'y').c_str());
    for (int i = 0; i < kParagraphs; ++i) {
      Paragraph(doc, {}, ("p" + std::to_string(i) + " " + std::string(200, 'x')).c_str());
    }
    doc.closePageSpan();
    doc.endDocument();
  });
  ASSERT_GE(book.sections.size(), 3u);
  constexpr size_t kSection = 256 * 1024, kParagraph = 230;
  EXPECT_EQ(Count(book.sections[0], "<p "), 1u);
  const std::string& nav = book.members["OEBPS/toc.xhtml"];
  std::string all;
  for (size_t i = 0; i < book.sections.size(); ++i) {
    const std::string& section = book.sections[i];
    all += section;
    const size_t markup = section.size() - section.find("<body");  // the head aside
    if (i > 0 && i + 1 < book.sections.size()) {
      EXPECT_GE(markup, kSection) << i;
      EXPECT_LT(markup, kSection + kParagraph) << i;
    }
    if (i == 0) continue;
    const size_t text = section.find("<p class=\"para0\">") + 17;
    const std::string label =
        section.substr(text, section.find(' ', text) - text) + " " + std::string(200, 'x') + " p";
    char file[48];
    std::snprintf(file, sizeof file, "sections/section%04zu.xhtml", i + 1);
    EXPECT_NE(nav.find(std::string("<a href=\"") + file + "\">" + label), std::string::npos)
        << file;
    EXPECT_NE(section.find("<title>" + label), std::string::npos) << file;
  }
  EXPECT_EQ(Count(all, "<p "), static_cast<size_t>(kParagraphs + 1));
  size_t at = 0;
  for (int i = 0; i < kParagraphs && at != std::string::npos; ++i) {
    at = all.find("<p class=\"para0\">p" + std::to_string(i) + " x", at);
    EXPECT_NE(at, std::string::npos) << "p" << i << " missing or out of order";
  }
}

}  // namespace
}  // namespace pfsconv::sinktest
