#include "options.h"

#include <gtest/gtest.h>

namespace pfsconv {
namespace {

TEST(ParseArguments, FormatComesFromOptionExtensionOrProgramName) {
  struct Case {
    std::vector<std::string> args;
    Format format;
  };
  const Case cases[] = {
      {{"pfsconv", "a.pfs"}, Format::Text},
      {{"pfsconv", "-t", "odt", "a.pfs"}, Format::Odt},
      {{"pfsconv", "-tfodt", "a.pfs"}, Format::Fodt},
      {{"pfsconv", "--to=HTML", "a.pfs"}, Format::Html},
      {{"pfsconv", "--to", "trace", "a.pfs"}, Format::Trace},
      {{"pfsconv", "-o", "out.epub", "a.pfs"}, Format::Epub},
      {{"pfsconv", "-o", "out.htm", "a.pfs"}, Format::Html},
      {{"pfsconv", "-t", "raw", "-o", "out.odt", "a.pfs"}, Format::Raw},
      {{"/usr/bin/pfs2html", "a.pfs"}, Format::Html},
      {{"pfs2odt", "a.pfs"}, Format::Odt},
      {{"pfs2raw", "a.pfs"}, Format::Raw},
      {{"pfs2text", "-o", "x.fodt", "a.pfs"}, Format::Fodt},
  };
  for (const Case& c : cases) {
    ParsedArguments p = ParseArguments(c.args);
    EXPECT_EQ(p.error, "") << c.args[1];
    EXPECT_EQ(p.options.format, c.format) << c.args[0] << " " << c.args[1];
  }
}

TEST(ParseArguments, OptionsAndTheirValues) {
  ParsedArguments p = ParseArguments({"pfsconv", "-qj3", "-e", "CP850", "--commands",
                                      "--files-from", "-", "--", "-odd-name", "b"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.quiet);
  EXPECT_EQ(p.options.jobs, 3u);
  EXPECT_EQ(p.options.encoding, "CP850");
  EXPECT_TRUE(p.options.commands);
  EXPECT_EQ(p.options.filesFrom, std::vector<std::string>{"-"});
  EXPECT_EQ(p.options.inputs, (std::vector<std::string>{"-odd-name", "b"}));

  EXPECT_EQ(ParseArguments({"pfsconv", "--json", "a"}).options.mode, Mode::Identify);
  EXPECT_EQ(ParseArguments({"pfsconv", "-i", "a"}).options.mode, Mode::Identify);
  EXPECT_EQ(ParseArguments({"pfsconv", "--help", "--bogus"}).options.mode, Mode::Help);
  EXPECT_EQ(ParseArguments({"pfsconv", "-V"}).options.mode, Mode::Version);
}

TEST(ParseArguments, WrongUsageIsReported) {
  const std::vector<std::vector<std::string>> cases = {
      {"pfsconv"},
      {"pfsconv", "--bogus", "a"},
      {"pfsconv", "-x", "a"},
      {"pfsconv", "-t", "pdf", "a"},
      {"pfsconv", "a", "-t"},
      {"pfsconv", "-j", "0", "a"},
      {"pfsconv", "-j", "two", "a"},
      {"pfsconv", "--commands=yes", "a"},
      {"pfsconv", "-i", "-o", "x", "a"},
      {"pfsconv", "-"},
  };
  for (const auto& args : cases) {
    EXPECT_NE(ParseArguments(args).error, "") << args.back();
  }
}

TEST(FormatNames, RoundTrip) {
  for (Format f : {Format::Text, Format::Odt, Format::Fodt, Format::Html, Format::Epub, Format::Raw,
                   Format::Trace}) {
    EXPECT_EQ(FormatFromName(FormatName(f)), f);
    EXPECT_EQ(FormatFromExtension("x" + std::string(FormatExtension(f))), f);
  }
  EXPECT_TRUE(IsBinaryFormat(Format::Odt));
  EXPECT_TRUE(IsBinaryFormat(Format::Epub));
  EXPECT_FALSE(IsBinaryFormat(Format::Fodt));
}

}  // namespace
}  // namespace pfsconv
