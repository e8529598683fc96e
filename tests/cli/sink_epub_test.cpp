#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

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
  // In the text, not in the head's title, which the body's first words name.
  size_t body = text.find("A &amp; &lt;B&gt;", text.find("<body"));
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
  const std::string other = ByName(ReadZip(Render(MakeEpubSink, [](TextDocument& doc) {
    doc.Begin({}, {});
    doc.End();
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
  // Tests look members up with operator[], so an absent one reads as an empty string and a search
  // for expected text in it fails.
  std::map<std::string, std::string> members;
  std::vector<std::string> sections;  // in their order in the package
};

Book Play(void (*play)(TextDocument&)) {
  Book book;
  book.entries = ReadZip(Render(MakeEpubSink, play));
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

// How many times `what` occurs in `text`.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search goes on one character after the start of a match, so overlapping matches count too:
  // "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(EpubBook, GivesEachDistinctStyleOneClassAndOneRule) {
  static constexpr int kStyles = 300;
  Book book = Play([](TextDocument& doc) {
    BeginSample(doc);
    // Each indent twice, once by the format's id kept and once by another
    // id of the same format; the attributes of the spans take turns.
    for (int i = 0; i < kStyles; ++i) {
      for (std::uint32_t id : {static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(0)}) {
        const pfsconv::Run runs[] = {{static_cast<unsigned>(i % 16), "x", false}};
        doc.Paragraph(Format(id != 0 ? id : 1000 + i, Align::kLeft, 144 * i), false, runs);
      }
    }
    doc.End();
  });
  ASSERT_EQ(book.sections.size(), 1u);
  const std::string& section = book.sections[0];
  const std::string& css = book.members["OEBPS/styles/stylesheet.css"];
  for (int i = 0; i < kStyles; ++i) {
    // Classes are numbered in the order they are first used.
    const std::string para = "para" + std::to_string(i);
    const std::string span = "span" + std::to_string(i < 16 ? i : i % 16);
    const std::string pair = "<p class=\"" + para + "\"><span class=\"" + span + "\">x</span></p>";
    EXPECT_EQ(Count(section, pair), 2u) << pair;
    EXPECT_EQ(Count(css, "." + para + " {"), 1u) << para;
  }
  EXPECT_EQ(Count(css, "\n.para"), static_cast<size_t>(kStyles));
  // Sixteen sets of attributes, a class each.
  EXPECT_EQ(Count(css, "\n.span"), 16u);
  EXPECT_NE(css.find(".para10 { margin:  0px 0px 0px 1.0000in; text-align: left; "
                     "text-indent: 0.0000in; }"),
            std::string::npos)
      << css;
  EXPECT_NE(css.find(".span9 { font-size: 0.58em; font-weight: bold; position: relative; "
                     "top: -0.33em; vertical-align: baseline; }"),
            std::string::npos)
      << css;
}

// A page break starts a section once the current one has text; the tables
// of contents and the spine list every section, named by its first words,
// which are its title too.
TEST(EpubBook, StartsASectionAtAPageBreakAfterText) {
  Book book = Play([](TextDocument& doc) {
    BeginSample(doc);
    const ParagraphFormat plain = Format(1);
    PlainParagraph(doc, plain, {}, true);  // nothing yet to part from
    PlainParagraph(doc, plain, {""});      // an empty line is no text either
    PlainParagraph(doc, plain, {}, true);
    PlainParagraph(doc, plain, {"One two three four five six seven"});
    PlainParagraph(doc, plain, {"Second & last"}, true);
    PlainParagraph(doc, plain, {"Ends its page"});
    PlainParagraph(doc, plain, {"Third"}, true);
    doc.End();
  });
  ASSERT_EQ(book.sections.size(), 3u);
  EXPECT_EQ(Count(book.sections[0], "<p "), 4u);
  EXPECT_EQ(Count(book.sections[1], "<p "), 2u);
  EXPECT_NE(book.sections[1].find(">Second &amp; last<"), std::string::npos);
  EXPECT_NE(book.sections[2].find(">Third<"), std::string::npos);

  const std::string& nav = book.members["OEBPS/toc.xhtml"];
  const std::string& ncx = book.members["OEBPS/toc.ncx"];
  const std::string& opf = book.members["OEBPS/content.opf"];
  const char* labels[] = {"One two three four five six", "Second &amp; last Ends its page",
                          "Third"};
  for (int i = 0; i < 3; ++i) {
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
  Book book = Play([](TextDocument& doc) {
    doc.Begin({}, {});
    doc.End();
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

TEST(EpubBook, KeepsNotesInBracketsAndSpacesTabsInTheLine) {
  Book book = Play([](TextDocument& doc) {
    DocumentInfo info;
    info.generator = "pfsconv test";
    info.date = "1991-03-14T10:20:30.5";
    doc.Begin(info, {});
    const pfsconv::Run runs[] = {
        {0, "before", false}, {0, "a note", true}, {0, "  after\tx", false}};
    doc.Paragraph(Format(1), false, runs);
    doc.End();
  });
  ASSERT_EQ(book.sections.size(), 1u);
  const std::string nbsp = "\xC2\xA0";
  // The second space of two is a no-break one, and the tab takes the line to
  // its stop two inches in (twenty columns).
  EXPECT_NE(book.sections[0].find("<p class=\"para0\"><span class=\"span0\">before</span>[a "
                                  "note]<span class=\"span0\"> " +
                                  nbsp + "after" + nbsp + "x</span></p>"),
            std::string::npos)
      << book.sections[0];
  EXPECT_EQ(Count(book.sections[0], "<p "), 1u);
  const std::string& opf = book.members["OEBPS/content.opf"];
  EXPECT_NE(opf.find("<meta content=\"pfsconv test\" name=\"generator\"/>"), std::string::npos);
  if (std::getenv("SOURCE_DATE_EPOCH") == nullptr) {
    EXPECT_NE(opf.find(">1991-03-14T10:20:30Z</meta>"), std::string::npos) << opf;
  }
}

// A zip archive without extensions holds 65535 members: a document of more
// pages than that still makes a whole book, the last section taking the rest.
TEST(EpubBook, PagesPastWhatAZipHoldsGoOnInTheLastSection) {
  static constexpr int kPages = 0xffff;
  Book book = Play([](TextDocument& doc) {
    BeginSample(doc);
    const ParagraphFormat plain = Format(1);
    for (int i = 0; i < kPages; ++i) PlainParagraph(doc, plain, {"x"}, true);
    PlainParagraph(doc, plain, {"the end"});
    doc.End();
  });
  ASSERT_EQ(book.entries.size(), 0xfffeu);
  ASSERT_EQ(book.sections.size(), 0xfffeu - 6);
  EXPECT_EQ(Count(book.sections.front(), "<p "), 1u);
  const std::string& last = book.sections.back();
  EXPECT_EQ(Count(last, "<p "), static_cast<size_t>(kPages - (0xfffe - 6) + 2)) << last.size();
  EXPECT_NE(last.find(">the end</span></p></body></html>"), std::string::npos);
}

// A document without page breaks is no single file a reader must load
// whole: past 256 KiB of markup the section ends with the paragraph that
// took it there, no paragraph is cut (one longer than a section stays
// whole), and the tables of contents and its title name every section by
// its first words.
TEST(EpubBook, ALongDocumentWithoutPageBreaksIsSplitAtParagraphEnds) {
  static constexpr int kParagraphs = 3000;
  Book book = Play([](TextDocument& doc) {
    BeginSample(doc);
    const ParagraphFormat plain = Format(1);
    PlainParagraph(doc, plain, {std::string(300000, 'y').c_str()});
    for (int i = 0; i < kParagraphs; ++i) {
      PlainParagraph(doc, plain, {("p" + std::to_string(i) + " " + std::string(200, 'x')).c_str()});
    }
    doc.End();
  });
  ASSERT_GE(book.sections.size(), 3u);
  constexpr size_t kSection = 256 * 1024, kParagraph = 260;
  EXPECT_EQ(Count(book.sections[0], "<p "), 1u);
  const std::string& nav = book.members["OEBPS/toc.xhtml"];
  const std::string start = "<p class=\"para0\"><span class=\"span0\">";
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
    const size_t text = section.find(start) + start.size();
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
    at = all.find(start + "p" + std::to_string(i) + " x", at);
    EXPECT_NE(at, std::string::npos) << "p" << i << " missing or out of order";
  }
}

}  // namespace
}  // namespace pfsconv::sinktest
