// The importer for programs built on librevenge, driven as they drive it:
// librevenge's own text, raw and HTML generators and libodfgen read every
// example through it, and give what pfsconv gives of the same example.
#include <gtest/gtest.h>
#include <libpfsrvng/libpfsrvng.h>
#include <librevenge-generators/librevenge-generators.h>
#include <librevenge-stream/librevenge-stream.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "odfgen/odfgen_reference.h"
#include "sample_documents.h"
#include "sink_fixture.h"

namespace pfsconv {
namespace {

using testing::Slurp;

struct Stream {
  explicit Stream(const std::string& bytes)
      : stream(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) {}
  librevenge::RVNGStringStream stream;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::filesystem::path> Examples() {
  std::vector<std::filesystem::path> examples;
  for (const auto& entry : std::filesystem::directory_iterator(PFS_EXAMPLES_DIR)) {
    if (entry.path().extension() == ".pfs") examples.push_back(entry.path());
  }
  std::sort(examples.begin(), examples.end());
  return examples;
}

std::string Golden(const std::filesystem::path& example, const char* format) {
  return Slurp(std::string(PFS_GOLDEN_DIR) + "/" + example.filename().string() + "." + format);
}

// What librevenge's raw generator prints of the document: each call, or with
// `score` only how far its opening and closing calls are from balanced.
std::string Raw(const std::string& bytes, bool score, bool read = true) {
  Stream in(bytes);
  ::testing::internal::CaptureStdout();
  {
    librevenge::RVNGRawTextGenerator raw(score);
    EXPECT_EQ(libpfsrvng::parse(&in.stream, &raw), read);
  }
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// The paragraphs of a region in the raw log: those between its opening and
// closing call.
std::size_t RegionParagraphs(const std::string& raw, const std::string& region) {
  std::size_t count = 0;
  bool inside = false;
  for (const std::string& line : Lines(raw)) {
    if (line.find("open" + region + "(") != std::string::npos) inside = true;
    if (line.find("close" + region + "(") != std::string::npos) inside = false;
    if (inside && line.find("closeParagraph()") != std::string::npos) ++count;
  }
  return count;
}

// The text of each <p> of the HTML page's body, its spans' text joined.
std::vector<std::string> HtmlParagraphs(const std::string& html) {
  std::vector<std::string> paragraphs;
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  if (doc == nullptr) return paragraphs;
  std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
    for (; node != nullptr; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      if (xmlStrcmp(node->name, BAD_CAST "p") != 0) {
        walk(node->children);
        continue;
      }
      std::string text;
      for (xmlNodePtr span = node->children; span != nullptr; span = span->next) {
        if (span->type != XML_ELEMENT_NODE) continue;
        xmlChar* content = xmlNodeGetContent(span);
        text += reinterpret_cast<const char*>(content);
        xmlFree(content);
      }
      paragraphs.push_back(text);
    }
  };
  walk(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return paragraphs;
}

TEST(RvngImport, TellsItsDocumentsFromOtherBytes) {
  for (const auto& path : Examples()) {
    Stream in(Slurp(path.string()));
    EXPECT_TRUE(libpfsrvng::isSupported(&in.stream)) << path;
  }
  for (const std::string& junk :
       {std::string(), std::string("notes, not a document\n"), std::string(4096, '\0')}) {
    Stream in(junk);
    EXPECT_FALSE(libpfsrvng::isSupported(&in.stream)) << junk.size();
    // Refused before any call reaches the generator.
    EXPECT_EQ(Raw(junk, false, false), "") << junk.size();
  }
  EXPECT_FALSE(libpfsrvng::isSupported(nullptr));
  Stream in(Slurp(Examples().front().string()));
  EXPECT_FALSE(libpfsrvng::parse(&in.stream, nullptr));
  librevenge::RVNGString text;
  librevenge::RVNGTextTextGenerator generator(text);
  EXPECT_FALSE(libpfsrvng::parse(&in.stream, &generator, "no such code page"));
  EXPECT_STREQ(text.cstr(), "");
}

TEST(RvngImport, LibrevengesGeneratorsAndLibodfgenReadEveryExample) {
  for (const auto& path : Examples()) {
    SCOPED_TRACE(path.string());
    const std::string bytes = Slurp(path.string());

    // The raw log is pfsconv -t raw's, but for the metadata that pfsconv
    // takes from the file's name and its date option.
    const std::string raw = Raw(bytes, false);
    std::vector<std::string> theirs = Lines(raw), ours = Lines(Golden(path, "raw"));
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(theirs.empty());
    static const std::regex kNamed("dc:date: [^,]*, |, dc:title: [^,]*");
    EXPECT_EQ(theirs.front(), std::regex_replace(ours.front(), kNamed, ""));
    EXPECT_TRUE(std::equal(theirs.begin() + 1, theirs.end(), ours.begin() + 1, ours.end()))
        << Joined(theirs);

    // Every element opened is closed.
    EXPECT_EQ(Raw(bytes, true), "0\n");

    // The text generator prints a line a paragraph, the footer's after the
    // header's where pfsconv -t text prints them last: the same lines.
    const std::size_t header = RegionParagraphs(raw, "Header");
    const std::size_t footer = RegionParagraphs(raw, "Footer");
    std::vector<std::string> text = Lines(Golden(path, "text"));
    ASSERT_GE(text.size(), header + footer);
    std::rotate(text.begin() + static_cast<std::ptrdiff_t>(header),
                text.end() - static_cast<std::ptrdiff_t>(footer), text.end());
    Stream text_in(bytes);
    librevenge::RVNGString printed;
    {
      librevenge::RVNGTextTextGenerator generator(printed);
      ASSERT_TRUE(libpfsrvng::parse(&text_in.stream, &generator));
    }
    EXPECT_EQ(printed.cstr(), Joined(text));

    // The HTML generator leaves the regions out: a <p> of each body line.
    Stream html_in(bytes);
    librevenge::RVNGString html;
    {
      librevenge::RVNGHTMLTextGenerator generator(html);
      ASSERT_TRUE(libpfsrvng::parse(&html_in.stream, &generator));
    }
    const std::vector<std::string> body(text.begin() + static_cast<std::ptrdiff_t>(header + footer),
                                        text.end());
    EXPECT_EQ(HtmlParagraphs(html.cstr()), body);

    // libodfgen's content and styles are pfsconv -t odt's, as the writers'
    // own test holds them for other documents.
    Stream odt_in(bytes);
    std::unique_ptr<RvngSink> odt = MakeOdfgenOdtSink(ChooseTypeface(false));
    ASSERT_TRUE(libpfsrvng::parse(&odt_in.stream, &odt->document()));
    std::ostringstream package;
    std::string error;
    ASSERT_TRUE(odt->finish(package, error)) << error;
    std::map<std::string, std::string> members = sinktest::ByName(sinktest::ReadZip(package.str()));
    EXPECT_TRUE(WithoutOdfgen(members["content.xml"] + members["styles.xml"]) ==
                Golden(path, "odt-content"));
  }
}

// Where the spool's file cannot be made, the importer reads the stream's
// bytes a second time and plays the same calls.
TEST(RvngImport, ReadsAgainWithoutAScratchFolder) {
  const std::string bytes = Slurp(Examples().front().string());
  const std::string spooled = Raw(bytes, false);
  const char* was = std::getenv("TMPDIR");
  const std::string saved = was != nullptr ? was : "";
  ::setenv("TMPDIR", "/nonexistent/pfsrvng-test", 1);
  const std::string again = Raw(bytes, false);
  if (was != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_FALSE(spooled.empty());
  EXPECT_EQ(again, spooled);
}

}  // namespace
}  // namespace pfsconv
