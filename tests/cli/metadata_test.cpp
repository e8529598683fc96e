// The outputs say what they are: title, the original format, the source
// file's date, the language and the converter; EPUB makes up no author, and
// its table of contents names sections by their first words.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <sstream>

#include "formats/format_table.h"
#include "formats/writer.h"
#include "host/filter_host.h"
#include "recording_document.h"
#include "sample_documents.h"
#include "sink_fixture.h"

namespace pfsconv {
namespace {

std::string Convert(const std::string& path, const char* format, const std::string& language) {
  std::string error;
  Look look;
  look.language = language;
  std::unique_ptr<Writer> writer =
      MakeWriter(*FindFormat(format), {testing::Cp437(), false, "memo", look});
  std::ostringstream out;
  HostSettings settings;
  RunFilter(path, &writer->calls(out), settings);
  EXPECT_TRUE(writer->finish(out, error)) << error;
  std::string bytes = out.str();
  if (std::string_view(format) != "epub") return bytes;
  std::string all;
  for (const auto& entry : sinktest::ReadZip(bytes)) all += entry.data;
  return all;
}

TEST(Metadata, EveryDocumentFormatCarriesIt) {
  testing::ScratchDir dir;
  std::string path = dir.Write(
      "memo.pfs", testing::WriteDocument(2, "Running head", "", "\rFirst words of it.\r\x0e"));
  utimbuf times{946684800, 946684800};  // 2000-01-01
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
  const std::string generator = "pfsconv " PFSCONV_VERSION;
  struct Case {
    const char* format;
    std::string language;
    std::vector<std::string> fragments;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"fodt",
       "",
       {"<dc:title>memo</dc:title>",
        "<dc:description>Original format: PFS: WRITE B</dc:description>",
        "<dc:date>2000-01-01T00:00:00Z</dc:date>", "<dc:language>und</dc:language>",
        "<meta:generator>" + generator},
       {}},
      {"html",
       "de-CH",
       {"<html lang=\"de-CH\">", "<title>memo</title>",
        "<meta name=\"generator\" content=\"" + generator + "\">",
        "<meta name=\"description\" content=\"Original format: PFS: WRITE B\">",
        "<meta name=\"dcterms.date\" content=\"2000-01-01T00:00:00Z\">"},
       {}},
      {"epub",
       "",
       {"<dc:title>memo</dc:title>", "<dc:language>und</dc:language>",
        "<dc:description>Original format: PFS: WRITE B</dc:description>",
        "<meta content=\"" + generator,
        "<a href=\"sections/section0001.xhtml\">First words of it.</a>",
        "<text>First words of it.</text>"},
       // The first section is named after the body's first words, and the
       // running header, at the top of the book, names none.
       {"dc:creator", "Unknown Author", "Section 1", "<text>Running head"}},
  };
  for (const Case& c : cases) {
    std::string out = Convert(path, c.format, c.language);
    for (const std::string& fragment : c.fragments) {
      EXPECT_NE(out.find(fragment), std::string::npos) << c.format << " lacks " << fragment;
    }
    for (const std::string& fragment : c.absent) {
      EXPECT_EQ(out.find(fragment), std::string::npos) << c.format << " has " << fragment;
    }
  }
}

}  // namespace
}  // namespace pfsconv
