#include <gtest/gtest.h>

#include <cstdlib>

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
}

TEST(EpubSink, IsReproducibleUnderSourceDateEpoch) {
  setenv("SOURCE_DATE_EPOCH", "946684800", 1);
  std::string first = Render(MakeEpubSink);
  std::string second = Render(MakeEpubSink);
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(first, second);
  std::string opf = ByName(ReadZip(first))["OEBPS/content.opf"];
  EXPECT_NE(opf.find(">2000-01-01T00:00:00Z</meta>"), std::string::npos) << opf;
  EXPECT_NE(opf.find("<dc:identifier id=\"unique-identifier\">urn:uuid:"), std::string::npos)
      << opf;
  EXPECT_EQ(opf.find("pfsconv-identifier"), std::string::npos) << opf;
}

}  // namespace
}  // namespace pfsconv::sinktest
