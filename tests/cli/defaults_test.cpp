/*
 * Tests how default options are found in a variable or a file, checked, and overridden by the
 * command line. Read gives ReadDefaults a lookup in a map in place of the environment, so a test
 * states which variables are set. Parse takes the result on through WithDefaults and
 * ParseArguments, which shows what the defaults do to an argument list. Tests that need an options
 * file use the DefaultsFile fixture, whose folder they name in XDG_CONFIG_HOME or HOME.
 */
#include "defaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "options.h"

namespace pfsconv {
namespace {

using Variables = std::map<std::string, std::string>;

Defaults Read(const Variables& variables) {
  // Stands in for getenv: null for a variable that is not set, which differs from one set to
  // nothing. The pointer leads into the caller's map, which lives at least until ReadDefaults
  // returns.
  return ReadDefaults([&](const char* name) -> const char* {
    auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
}

Options Parse(const Defaults& defaults, const std::vector<std::string>& args) {
  ParsedArguments parsed = ParseArguments(WithDefaults(args, defaults));
  EXPECT_EQ(parsed.error, "");
  return parsed.options;
}

// A suite name of its own, since GoogleTest does not let TEST and TEST_F share one.
class DefaultsFile : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture can run side by side without
    // sharing a folder.
    folder_ = std::filesystem::path(testing::TempDir()) /
              (std::string("pfsconv-defaults-") +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "pfsconv");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // The stream is a temporary, so the file is closed before the statement ends and can be read at
  // once; a second Write replaces the first.
  void Write(const std::string& text) { std::ofstream(folder_ / "pfsconv" / "options") << text; }
  std::string folder() const { return folder_.string(); }

 private:
  std::filesystem::path folder_;
};

TEST(Defaults, TheCommandLineOverridesThem) {
  // One default in each spelling: value as the next word, after an equals sign, joined to a short
  // option, and following a short option.
  const Defaults d = Read({{"PFSCONV_OPTIONS", "--paper a4 --lang=de -eCP850 -j 2"}});
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.from, "PFSCONV_OPTIONS");

  Options o = Parse(d, {"pfsconv", "a.pfs"});
  EXPECT_EQ(SettingOf(o, "paper"), "a4");
  EXPECT_EQ(SettingOf(o, "lang"), "de");
  EXPECT_EQ(SettingOf(o, "encoding"), "CP850");
  EXPECT_EQ(o.jobs, 2u);
  EXPECT_EQ(o.inputs, std::vector<std::string>{"a.pfs"});

  o = Parse(d, {"pfsconv", "--paper", "letter", "--lang", "fr", "-e", "CP437", "-j1", "a.pfs"});
  EXPECT_EQ(SettingOf(o, "paper"), "letter");
  EXPECT_EQ(SettingOf(o, "lang"), "fr");
  EXPECT_EQ(SettingOf(o, "encoding"), "CP437");
  EXPECT_EQ(o.jobs, 1u);
}

TEST(Defaults, IdentificationTakesOnlyTheJobs) {
  const Defaults d = Read({{"PFSCONV_OPTIONS", "--paper a4 --max-size 64M -j 3"}});
  ASSERT_EQ(d.error, "");
  // Parse expects no error, so this also shows that --paper and --max-size among the defaults do
  // not stop an identification.
  const Options o = Parse(d, {"pfsconv", "--identify", "--json", "a.pfs"});
  EXPECT_EQ(o.mode, Mode::Identify);
  EXPECT_EQ(o.jobs, 3u);
}

TEST(Defaults, OnlyOptionsWithValuesThatChooseHowDocumentsConvert) {
  struct Case {
    const char* words;
    const char* error;  // the start of it
  };
  // The first seven rows hold words that may not be defaults, among them the shortened --pap and
  // the bundled -qe; the last three hold permitted options whose value is missing or refused.
  const Case cases[] = {
      {"-o /tmp/elsewhere", "the defaults in PFSCONV_OPTIONS: '-o' cannot be a default"},
      {"--overwrite", "the defaults in PFSCONV_OPTIONS: '--overwrite' cannot be a default"},
      {"--identify", "the defaults in PFSCONV_OPTIONS: '--identify' cannot be a default"},
      {"-t html", "the defaults in PFSCONV_OPTIONS: '-t' cannot be a default"},
      {"letter.pfs", "the defaults in PFSCONV_OPTIONS: 'letter.pfs' cannot be a default"},
      {"--pap a4", "the defaults in PFSCONV_OPTIONS: '--pap' cannot be a default"},
      {"-qe CP850", "the defaults in PFSCONV_OPTIONS: '-qe' cannot be a default"},
      {"--paper", "the defaults in PFSCONV_OPTIONS: option '--paper' needs a value"},
      {"--paper b5", "the defaults in PFSCONV_OPTIONS: --paper wants letter or a4, not 'b5'"},
      {"-j 0", "the defaults in PFSCONV_OPTIONS: -j wants a number of jobs"},
  };
  for (const Case& c : cases) {
    const Defaults d = Read({{"PFSCONV_OPTIONS", c.words}});
    EXPECT_EQ(d.error.rfind(c.error, 0), 0u) << c.words << ": " << d.error;
  }
}

TEST_F(DefaultsFile, TheFileWhenTheVariableIsNotSet) {
  Write("# A4 paper in this office\n--paper a4\n  # German letters\n--lang de-CH\n");
  const std::string path = folder() + "/pfsconv/options";
  for (const Variables& v :
       {Variables{{"XDG_CONFIG_HOME", folder()}},
        Variables{{"HOME", folder() + "/.."}, {"XDG_CONFIG_HOME", folder()}}}) {
    const Defaults d = Read(v);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.from, path);
    EXPECT_EQ(d.words, (std::vector<std::string>{"--paper", "a4", "--lang", "de-CH"}));
  }
  // The variable, even empty, comes first.
  EXPECT_EQ(Read({{"XDG_CONFIG_HOME", folder()}, {"PFSCONV_OPTIONS", "--lang fr"}}).words,
            (std::vector<std::string>{"--lang", "fr"}));
  const Defaults none = Read({{"XDG_CONFIG_HOME", folder()}, {"PFSCONV_OPTIONS", ""}});
  EXPECT_TRUE(none.words.empty());
  EXPECT_EQ(none.from, "");

  Write("--output /tmp\n");
  // Compared whole, unlike the table above, so a change to the options that can be defaults must
  // be made here too.
  EXPECT_EQ(Read({{"XDG_CONFIG_HOME", folder()}}).error,
            "the defaults in " + path +
                ": '--output' cannot be a default; --encoding (-e), --lang, --paper, "
                "--max-size and --jobs (-j) can");
}

TEST_F(DefaultsFile, HomeConfigWithoutXdgAndNothingWithoutEither) {
  std::filesystem::create_directories(folder() + "/.config/pfsconv");
  std::ofstream(folder() + "/.config/pfsconv/options") << "--paper a4\n";
  // A relative XDG_CONFIG_HOME is to be ignored.
  const Defaults d = Read({{"HOME", folder()}, {"XDG_CONFIG_HOME", "relative"}});
  EXPECT_EQ(d.from, folder() + "/.config/pfsconv/options");
  EXPECT_EQ(d.words, (std::vector<std::string>{"--paper", "a4"}));
  const Defaults none = Read({});
  EXPECT_EQ(none.error, "");
  EXPECT_TRUE(none.words.empty());
}

TEST(Defaults, HelpSaysWhereAndWhich) {
  const std::string none = DefaultsHelp(Read({}));
  EXPECT_NE(none.find("PFSCONV_OPTIONS"), std::string::npos) << none;
  EXPECT_NE(none.find("~/.config/pfsconv/options"), std::string::npos) << none;
  EXPECT_NE(none.find("Defaults in force: none."), std::string::npos) << none;
  // Doubled blanks and the tab come out as single spaces: help prints the words as split, not the
  // raw variable.
  EXPECT_NE(DefaultsHelp(Read({{"PFSCONV_OPTIONS", " --paper  a4\t-j 2"}}))
                .find("Defaults in force, from PFSCONV_OPTIONS: --paper a4 -j 2\n"),
            std::string::npos);
}

}  // namespace
}  // namespace pfsconv
