#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "formats/xml_writer.h"
#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

constexpr std::string_view kOdtType = "application/vnd.oasis.opendocument.text";

TEST(OdtSink, PackagesTheStreamsWithMimetypeFirstAndStored) {
  std::string bytes = Render(MakeOdtSink);
  ExpectMimetypeFirst(bytes, kOdtType);
  std::vector<ZipEntry> entries = ReadZip(bytes);
  // The six are the mimetype, the manifest and the four streams checked in the loop below.
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].name, "mimetype");
  EXPECT_TRUE(entries[0].stored);
  // The media type is stored without a line end or anything else around it, since the whole member
  // is compared.
  EXPECT_EQ(entries[0].data, kOdtType);
  EXPECT_EQ(entries[1].name, "META-INF/manifest.xml");
  std::map<std::string, std::string> members = ByName(entries);
  for (const char* name : {"content.xml", "styles.xml", "meta.xml", "settings.xml"}) {
    ASSERT_TRUE(members.count(name)) << name;
    EXPECT_EQ(CheckMarkup(members[name], false), "") << name;
    // A stream has to be listed in the manifest as well as be in the archive, because a reader
    // finds the parts of a package through it.
    EXPECT_NE(members["META-INF/manifest.xml"].find(std::string("manifest:full-path=\"") + name),
              std::string::npos)
        << name;
  }
  EXPECT_EQ(CheckMarkup(members["META-INF/manifest.xml"], false), "");
}

// What each stream must carry for a reader to see the document's layout.
TEST(OdtSink, StreamsCarryTextLayoutAndRegions) {
  std::map<std::string, std::string> members = ByName(ReadZip(Render(MakeOdtSink)));
  struct Case {
    const char* stream;
    const char* fragment;
  } cases[] = {
      {"content.xml", "Item<text:tab/></text:span><text:span"},
      {"content.xml", ">A &amp; &lt;B&gt;</text:span><text:span"},
      {"content.xml", "><text:tab/>12.50</text:span></text:p>"},
      // The stops at 1.5in and 3in from the margin, from the 0.5in indent.
      {"content.xml", "<style:tab-stop style:position=\"1.0000in\" style:type=\"left\"/>"},
      {"content.xml",
       "<style:tab-stop style:char=\".\" style:position=\"2.5000in\" style:type=\"char\"/>"},
      {"content.xml", "fo:break-before=\"page\""},
      {"content.xml", "fo:margin-left=\"0.5000in\""},
      {"content.xml", "fo:text-indent=\"-0.2500in\""},
      {"content.xml", "fo:line-height=\"24.0000pt\""},
      {"content.xml", "fo:text-align=\"center\""},
      {"content.xml", "fo:font-weight=\"bold\""},
      {"content.xml", "style:text-underline-type=\"single\""},
      {"content.xml", "style:text-position=\"super 58%\""},
      {"content.xml", "E = mc</text:span><text:span"},
      {"content.xml", "&quot;quoted&quot;"},
      {"styles.xml", "fo:margin-right=\"1.5000in\""},
      {"styles.xml", "fo:page-width=\"8.5000in\""},
      {"styles.xml", ">Page header</text:span></text:p></style:header>"},
      {"styles.xml", ">Page footer</text:span></text:p></style:footer>"},
      {"meta.xml", "<dc:title>Sample &amp; &lt;Title&gt;</dc:title>"},
      // Header and body paragraphs in their named styles (the sample's footer
      // paragraph shares the header's style, which stays Header).
      {"styles.xml", "style:parent-style-name=\"Header\"><style:paragraph-properties"},
      {"content.xml", "style:parent-style-name=\"Text_Body\"><style:paragraph-properties"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(members[c.stream].find(c.fragment), std::string::npos)
        << c.stream << " lacks " << c.fragment;
  }
}

// ODF collapses runs of spaces and drops leading ones; old documents align
// text with them, so every space must survive.
// The XML without its spans' tags.
std::string WithoutSpans(std::string xml) {
  for (std::size_t at = xml.find("<text:span"); at != std::string::npos;
       at = xml.find("<text:span", at)) {
    xml.erase(at, xml.find('>', at) + 1 - at);
  }
  for (std::size_t at = xml.find("</text:span>"); at != std::string::npos;
       at = xml.find("</text:span>", at)) {
    xml.erase(at, 12);
  }
  return xml;
}

TEST(OdtSink, KeepsEverySpace) {
  struct Case {
    std::vector<const char*> runs;
    const char* paragraph;
  } cases[] = {
      {{"a b"}, ">a b</text:p>"},
      {{"  lead"}, "><text:s/><text:s/>lead</text:p>"},
      {{"a   b"}, ">a <text:s/><text:s/>b</text:p>"},
      {{"end "}, ">end<text:s/></text:p>"},
      {{"a ", " b"}, ">a<text:s/><text:s/>b</text:p>"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Sink> sink = MakeOdtSink({ChooseTypeface(false)});
    TextDocument& doc = sink->document();
    BeginSample(doc);
    std::vector<pfsconv::Run> runs;
    for (const char* run : c.runs) runs.push_back({0, run, false});
    doc.Paragraph(Format(1), false, runs);
    doc.End();
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(sink->finish(out, error)) << error;
    // Spaces are judged across the runs' spans.
    std::string content = WithoutSpans(ByName(ReadZip(out.str()))["content.xml"]);
    EXPECT_NE(content.find(c.paragraph), std::string::npos) << c.paragraph << "\n" << content;
  }
}

// Attribute values come escaped from some callers and not from others (a
// span's font, as its style name and its family); both must come out
// escaped exactly once.
TEST(XmlWriter, EscapesAttributesOnceAndTextAlways) {
  struct Case {
    const char* in;
    const char* attribute;
    const char* text;
  } cases[] = {
      {"A&B", "A&amp;B", "A&amp;B"},
      {"A&amp;B", "A&amp;B", "A&amp;amp;B"},
      {"&#38;&#x26;", "&#38;&#x26;", "&amp;#38;&amp;#x26;"},
      {"&bogus; &", "&amp;bogus; &amp;", "&amp;bogus; &amp;"},
      {"<\"'>", "&lt;&quot;&apos;&gt;", "&lt;&quot;&apos;&gt;"},
      {"bell\a", "bell\xEF\xBF\xBD", "bell\xEF\xBF\xBD"},
      // Bytes that are not UTF-8, from any caller, become U+FFFD: a Latin-1
      // name, a byte no UTF-8 has, a sequence cut short, a bare CP437 box
      // byte; each part that is not well formed once. A well-formed box
      // character stays; U+FFFF is no XML character.
      {"r\xE9sum\xE9 & co", "r\xEF\xBF\xBDsum\xEF\xBF\xBD &amp; co",
       "r\xEF\xBF\xBDsum\xEF\xBF\xBD &amp; co"},
      {"\xFF", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"ab\xE2\x94<", "ab\xEF\xBF\xBD&lt;", "ab\xEF\xBF\xBD&lt;"},
      {"\xC4\xC4x", "\xEF\xBF\xBD\xEF\xBF\xBDx", "\xEF\xBF\xBD\xEF\xBF\xBDx"},
      {"\xE2\x94\x80\xEF\xBF\xBF\xF0\x9F\x98\x80", "\xE2\x94\x80\xEF\xBF\xBD\xF0\x9F\x98\x80",
       "\xE2\x94\x80\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeXmlAttribute(c.in), c.attribute) << c.in;
    EXPECT_EQ(EscapeXmlText(c.in), c.text) << c.in;
  }
}

TEST(OdtSink, SameDocumentGivesTheSameBytesInAnyTimeZone) {
  const char* saved = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer from getenv. After this the
  // pointer is just compared with null, to tell an unset variable from an empty one.
  std::string saved_tz = saved == nullptr ? "" : saved;
  setenv("TZ", "America/New_York", 1);
  // The C library is told to read TZ again; without this call localtime_r, for one, may go on with
  // the zone it had.
  tzset();
  // Zip members carry a local date and time without a zone, and New York and Tokyo are at least 13
  // hours apart, so a time taken from the local clock would change the bytes.
  std::string west = Render(MakeOdtSink);
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  std::string east = Render(MakeOdtSink);
  if (saved == nullptr) {
    unsetenv("TZ");
  } else {
    setenv("TZ", saved_tz.c_str(), 1);
  }
  tzset();
  // Comparing inside EXPECT_TRUE keeps a failure from printing two binary packages.
  EXPECT_TRUE(west == east) << "the package depends on the time zone";
}

TEST(FodtSink, WritesTheWholeDocumentAsOneXmlFile) {
  std::string xml = Render(MakeFodtSink);
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "));
  EXPECT_EQ(CheckMarkup(xml, false), "");
  for (const char* fragment :
       {"office:mimetype=\"application/vnd.oasis.opendocument.text\"", "A &amp; &lt;B&gt;",
        "style:position=\"2.5000in\"", "fo:break-before=\"page\"",
        ">Page header</text:span></text:p></style:header>",
        ">Page footer</text:span></text:p></style:footer>"}) {
    EXPECT_NE(xml.find(fragment), std::string::npos) << fragment;
  }
}

// A header and a footer of different looks and a body whose text and
// styles are both longer than the pieces the streams are handed on in: each paragraph style takes
// the parent of the region that uses it, and the flat XML written as it comes is the same as the
// one kept for the end.
void PlayRegionsAndLongBody(TextDocument& doc) {
  BeginSample(doc);
  const ParagraphFormat centred = Format(1, Align::kCenter), right = Format(2, Align::kRight);
  const pfsconv::Run head[] = {{0, "Head", false}}, foot[] = {{0, "Foot", false}};
  const RegionParagraph header[] = {{centred, head}}, footer[] = {{right, foot}};
  doc.Region(RegionKind::kHeader, header);
  doc.Region(RegionKind::kFooter, footer);
  for (int i = 0; i < 5000; ++i) {
    // Looks enough for the automatic styles to outgrow a piece too.
    const std::string text = "Paragraph " + std::to_string(i) + " of the body & more";
    PlainParagraph(doc,
                   Format(static_cast<std::uint32_t>(3 + i % 1000),
                          i % 2 == 0 ? Align::kLeft : Align::kJustify, (i % 500) * 15),
                   {text.c_str()});
  }
  doc.End();
}

TEST(OdtSink, NamesTheParentsOfEachRegionWhileStreaming) {
  std::string odt = Render(MakeOdtSink, PlayRegionsAndLongBody);
  std::map<std::string, std::string> members = ByName(ReadZip(odt));
  const std::string& content = members["content.xml"];
  const std::string& styles = members["styles.xml"];
  ASSERT_GT(content.size(), 200000u);
  EXPECT_EQ(CheckMarkup(content, false), "");
  EXPECT_EQ(CheckMarkup(styles, false), "");
  EXPECT_NE(content.find("Paragraph 4999 of the body &amp; more</text:span></text:p>"),
            std::string::npos);
  EXPECT_EQ(content.find("style:parent-style-name=\"Standard\"><style:paragraph-properties"),
            std::string::npos)
      << "a body style kept Standard";
  EXPECT_NE(content.find("style:parent-style-name=\"Text_Body\"><style:paragraph-properties"),
            std::string::npos);
  for (const char* parent : {"Header", "Footer"}) {
    EXPECT_NE(styles.find(std::string("style:parent-style-name=\"") + parent +
                          "\"><style:paragraph-properties"),
              std::string::npos)
        << parent;
  }

  std::unique_ptr<Sink> sink = MakeFodtSink({ChooseTypeface(false)});
  std::ostringstream streamed;
  sink->begin(streamed);
  PlayRegionsAndLongBody(sink->document());
  std::string error;
  ASSERT_TRUE(sink->finish(streamed, error)) << error;
  const std::string kept = Render(MakeFodtSink, PlayRegionsAndLongBody);
  EXPECT_TRUE(streamed.str() == kept) << "the streamed flat XML differs from the kept one";
  EXPECT_EQ(CheckMarkup(kept, false), "");
  for (const char* parent : {"Header", "Footer", "Text_Body"}) {
    EXPECT_NE(kept.find(std::string("style:parent-style-name=\"") + parent +
                        "\"><style:paragraph-properties"),
              std::string::npos)
        << parent;
  }
}

}  // namespace
}  // namespace pfsconv::sinktest
