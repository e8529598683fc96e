/*
 * Checks the command line's rules from the outside: argument lists go into ParseArguments, and the
 * options, or the exact error text, that come back are compared with tables of cases. The format
 * tests instead walk the rows of Formats() and hold the name and extension lookups, the library's
 * own conversions, the help text and the man page against the same rows, so a new row is tested as
 * soon as it is added. The example folder, the man page's path and the list of built aliases reach
 * the tests as macros. A last test covers the parsing of sizes with binary suffixes.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

#include "identify/utf8.h"
#include "pfsconv.h"

namespace pfsconv {
namespace {

// The order of precedence is -t, then the extension of -o, then the program name, then text. So
// "-t raw -o out.odt" gives raw, and pfs2text with "-o x.fodt" gives fodt. Format names and
// extensions match in any case, and .htm counts as html.
TEST(ParseArguments, FormatComesFromOptionExtensionOrProgramName) {
  struct Case {
    std::vector<std::string> args;
    std::string_view format;
  };
  const Case cases[] = {
      {{"pfsconv", "a.pfs"}, "text"},
      {{"pfsconv", "-t", "odt", "a.pfs"}, "odt"},
      {{"pfsconv", "-tfodt", "a.pfs"}, "fodt"},
      {{"pfsconv", "--to=HTML", "a.pfs"}, "html"},
      {{"pfsconv", "--to", "trace", "a.pfs"}, "trace"},
      {{"pfsconv", "-o", "out.epub", "a.pfs"}, "epub"},
      {{"pfsconv", "-o", "out.htm", "a.pfs"}, "html"},
      {{"pfsconv", "-t", "raw", "-o", "out.odt", "a.pfs"}, "raw"},
      {{"/usr/bin/pfs2html", "a.pfs"}, "html"},
      {{"pfs2odt", "a.pfs"}, "odt"},
      {{"pfs2raw", "a.pfs"}, "raw"},
      {{"pfs2docx", "a.pfs"}, "docx"},
      {{"pfsconv", "-o", "Out.DOCX", "a.pfs"}, "docx"},
      {{"pfs2text", "-o", "x.fodt", "a.pfs"}, "fodt"},
  };
  for (const Case& c : cases) {
    ParsedArguments p = ParseArguments(c.args);
    EXPECT_EQ(p.error, "") << c.args[1];
    EXPECT_EQ(p.options.format->name, c.format) << c.args[0] << " " << c.args[1];
  }
}

// A style names the shape and implies its form and --identify.
TEST(ParseArguments, RecordStyles) {
  // The flags and the style are compared for the failing rows too, so the table also fixes what a
  // rejected command line leaves behind.
  struct Case {
    std::vector<std::string> args;
    bool json, csv;
    RecordStyle style;
    std::string error;
  };
  // A refused style still sets the flag of its form but leaves the style at Own, as with
  // "--json-style droid". Style names are case-sensitive, unlike format names: "droid" passes for
  // CSV and "DROID" does not.
  const Case cases[] = {
      {{"pfsconv", "--json-style", "sf", "a"}, true, false, RecordStyle::Sf, ""},
      {{"pfsconv", "--json-style=pfsconv", "a"}, true, false, RecordStyle::Own, ""},
      {{"pfsconv", "--csv-style=sf", "a"}, false, true, RecordStyle::Sf, ""},
      {{"pfsconv", "-i", "--csv-style", "droid", "--hash=md5", "a"},
       false,
       true,
       RecordStyle::Droid,
       ""},
      {{"pfsconv", "--json-style", "droid", "a"},
       true,
       false,
       RecordStyle::Own,
       "--json-style wants pfsconv or sf, not 'droid'"},
      {{"pfsconv", "--csv-style=DROID", "a"},
       false,
       true,
       RecordStyle::Own,
       "--csv-style wants pfsconv, sf or droid, not 'DROID'"},
      {{"pfsconv", "--json-style", "sf", "--csv", "a"},
       true,
       true,
       RecordStyle::Sf,
       "--json and --csv ask for opposite things; give one of them"},
      {{"pfsconv", "--csv-style", "sf", "-t", "odt", "a"},
       false,
       true,
       RecordStyle::Sf,
       "option '-t' does not apply with '--csv-style': identification converts nothing"},
  };
  for (const Case& c : cases) {
    const ParsedArguments p = ParseArguments(c.args);
    EXPECT_EQ(p.error, c.error) << c.args[1];
    EXPECT_EQ(p.options.json, c.json) << c.args[1];
    EXPECT_EQ(p.options.csv, c.csv) << c.args[1];
    EXPECT_EQ(p.options.style, c.style) << c.args[1];
    // The mode is pinned for accepted rows only. Three of those four give no -i, which shows that
    // the style alone turns identification on.
    if (c.error.empty()) {
      EXPECT_EQ(p.options.mode, Mode::Identify) << c.args[1];
    }
  }
}

TEST(ParseArguments, OptionsAndTheirValues) {
  // "-qj3" is a bundle: q takes no value, so j follows it and takes the rest, "3". After "--"
  // nothing is an option any more, so "-odd-name" becomes an input.
  ParsedArguments p = ParseArguments({"pfsconv", "-qj3", "-e", "CP850", "--commands",
                                      "--files-from", "-", "--", "-odd-name", "b"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.quiet);
  EXPECT_EQ(p.options.jobs, 3u);
  // Conversion settings are read back as strings by name, with a switch as "1" or "0".
  EXPECT_EQ(SettingOf(p.options, "encoding"), "CP850");
  EXPECT_EQ(SettingOf(p.options, "commands"), "1");
  EXPECT_EQ(p.options.filesFrom, std::vector<std::string>{"-"});
  EXPECT_EQ(p.options.inputs, (std::vector<std::string>{"-odd-name", "b"}));
  // Neither of these was given, so the values are the defaults.
  EXPECT_EQ(SettingOf(p.options, "proportional"), "0");
  EXPECT_EQ(SettingOf(p.options, "paper"), "letter");

  p = ParseArguments({"pfsconv", "--proportional", "--paper", "a4", "a"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(SettingOf(p.options, "proportional"), "1");
  EXPECT_EQ(SettingOf(p.options, "paper"), "a4");
  EXPECT_EQ(SettingOf(p.options, "layout"), "0");
  EXPECT_EQ(SettingOf(ParseArguments({"pfsconv", "--lang", "de-CH", "a"}).options, "lang"),
            "de-CH");
  EXPECT_EQ(SettingOf(ParseArguments({"pfsconv", "--layout", "a"}).options, "layout"), "1");

  EXPECT_EQ(ParseArguments({"pfsconv", "--json", "a"}).options.mode, Mode::Identify);
  EXPECT_EQ(ParseArguments({"pfsconv", "-i", "a"}).options.mode, Mode::Identify);
  // The unknown option after --help does not change the mode; only the mode is compared here, not
  // the error.
  EXPECT_EQ(ParseArguments({"pfsconv", "--help", "--bogus"}).options.mode, Mode::Help);
  EXPECT_EQ(ParseArguments({"pfsconv", "-V"}).options.mode, Mode::Version);
}

TEST(ParseArguments, WrongUsageIsReported) {
  // These rows ask for some message, whatever its wording; the next test compares exact texts.
  // They cover a missing input, unknown options and values, a value missing at the end, a job
  // count below 1, a value given to a switch, and options that do not go together.
  const std::vector<std::vector<std::string>> cases = {
      {"pfsconv"},
      {"pfsconv", "--bogus", "a"},
      {"pfsconv", "-x", "a"},
      {"pfsconv", "-t", "rtf", "a"},
      {"pfsconv", "a", "-t"},
      {"pfsconv", "-j", "0", "a"},
      {"pfsconv", "-j", "two", "a"},
      {"pfsconv", "--commands=yes", "a"},
      {"pfsconv", "--paper", "legal", "a"},
      {"pfsconv", "-t", "pdf", "--pdf-standard", "a-1b", "a"},
      {"pfsconv", "--lang", "en us", "a"},
      {"pfsconv", "--layout", "-t", "html", "a"},
      {"pfsconv", "-i", "--paper", "a4", "a"},
      {"pfsconv", "-i", "-o", "x", "a"},
  };
  for (const auto& args : cases) {
    EXPECT_NE(ParseArguments(args).error, "") << args.back();
  }
}

// Long options by any unique prefix; messages name the option as it was typed.
TEST(ParseArguments, PrefixesAndTheMessagesThatNameThem) {
  // The prefixes are just long enough to be unique: "--jo" can only be --jobs, while "--j" would
  // also fit --json. The last option follows the input "a", so options and inputs may be mixed.
  ParsedArguments p = ParseArguments(
      {"pfsconv", "--out=o/", "--enc", "CP850", "--comm", "--verb", "--fi", "list", "a", "--jo=2"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.output, "o/");
  EXPECT_EQ(SettingOf(p.options, "encoding"), "CP850");
  EXPECT_EQ(SettingOf(p.options, "commands"), "1");
  EXPECT_TRUE(p.options.verbose);
  EXPECT_EQ(p.options.filesFrom, std::vector<std::string>{"list"});
  EXPECT_EQ(p.options.jobs, 2u);
  EXPECT_EQ(p.options.inputs, std::vector<std::string>{"a"});

  // An exact name wins over longer ones that start with it, so "--json" is not ambiguous beside
  // --json-style. The option is quoted as typed, "--comm" or the "-t" out of "-qt", but the
  // messages about opposite options use the full names: "--skip" is reported as --skip-existing
  // and "-o" as --output.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"pfsconv", "--bogus", "a"}, "unknown option '--bogus'"},
      {{"pfsconv", "-x", "a"}, "unknown option '-x'"},
      {{"pfsconv", "--comm=yes", "a"}, "option '--comm' takes no value"},
      {{"pfsconv", "a", "--to"}, "option '--to' needs a value"},
      {{"pfsconv", "a", "-qt"}, "option '-t' needs a value"},
      {{"pfsconv", "--j", "2", "--json", "a"},
       "option '--j' is ambiguous; it could be '--json' '--json-style' '--jobs'"},
      {{"pfsconv", "-i", "-t", "odt", "a"},
       "option '-t' does not apply with '-i': identification converts nothing"},
      {{"pfsconv", "--json", "--to=odt", "a"},
       "option '--to' does not apply with '--json': identification converts nothing"},
      {{"pfsconv", "--ident", "--out", "rep/", "a"},
       "option '--out' does not apply with '--ident': identification converts nothing"},
      {{"pfsconv", "-i", "-v", "a"},
       "option '-v' does not apply with '-i': identification converts nothing"},
      {{"pfsconv", "-v", "--quiet", "a"},
       "--verbose and --quiet ask for opposite things; give one of them"},
      {{"pfsconv", "--overwrite", "--skip", "a"},
       "--overwrite and --skip-existing ask for opposite things; give one of them"},
      {{"pfsconv", "--beside", "-o", "out", "a"},
       "--beside and --output ask for opposite things; give one of them"},
      {{"pfsconv", "-0", "a"}, "-0 (--null) applies only with --files-from"},
      {{"pfsconv", "--report-format", "csv", "a"}, "--report-format applies only with --report"},
      {{"pfsconv", "--report", "r", "--report-f=xml", "a"},
       "--report-f wants jsonl or csv, not 'xml'"},
      {{"pfsconv", "--json", "--report", "r", "a"},
       "option '--report' does not apply with '--json': identification converts nothing"},
      {{"pfsconv", "--hash", "a"}, "option '--hash' applies only with --identify"},
      {{"pfsconv", "-", "a"},
       "'-' reads one document from standard input; it takes no other input and no --beside"},
      {{"pfsconv", "--files-from", "list", "-"},
       "'-' reads one document from standard input; it takes no other input and no --beside"},
      {{"pfsconv", "-i", "--skip-existing", "a"},
       "option '--skip-existing' does not apply with '-i': identification converts nothing"},
  };
  for (const auto& [args, error] : cases) {
    EXPECT_EQ(ParseArguments(args).error, error) << args[1];
  }
  // "-" is standard input, as an input and as -o; -0 goes with a list.
  ParsedArguments streams = ParseArguments({"pfsconv", "-o", "-", "-"});
  EXPECT_EQ(streams.error, "");
  EXPECT_EQ(streams.options.inputs, std::vector<std::string>{"-"});
  EXPECT_EQ(streams.options.output, "-");
  EXPECT_TRUE(ParseArguments({"pfsconv", "-0", "--files-from", "-"}).options.nullSeparated);
  // Parsing again starts afresh.
  EXPECT_EQ(ParseArguments({"pfsconv", "-i", "a"}).options.mode, Mode::Identify);
  // As -j takes a value, the rest of the word belongs to it: "q" is read as a bad number and not
  // as the switch -q.
  EXPECT_EQ(ParseArguments({"pfsconv", "-jq", "a"}).error,
            "-j wants a number of jobs from 1 to 1024, not 'q'");
}

// The format table as a user meets it: each format by its name in any case,
// by its files' extension and by the program name pfs2NAME; and "binary"
// exactly where the output is not UTF-8 text.
TEST(FormatTable, EachFormatIsFoundEveryWayAndBinaryWhereItsOutputIsNoText) {
  // insert().second is false for a duplicate, so the sets prove that no two rows share a name or
  // an extension, without which a lookup could not be certain of its row.
  std::set<std::string_view> names, extensions;
  for (const FormatSpec& format : Formats()) {
    const std::string name(format.name), extension(format.extension);
    EXPECT_TRUE(names.insert(format.name).second) << name;
    EXPECT_TRUE(extensions.insert(format.extension).second) << extension;
    std::string upper = name;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Addresses are compared from here on, not names: the lookups must return the table's own row,
    // and the loop must bind by reference, since a copy would have another address.
    EXPECT_EQ(FindFormat(upper), &format) << name;
    // The extension in the table carries its dot, so it is appended directly: "dir/letter" and
    // ".odt" make "dir/letter.odt".
    EXPECT_EQ(FormatFromExtension("dir/letter" + extension), &format) << extension;
    EXPECT_EQ(ParseArguments({"pfs2" + name, "a.pfs"}).options.format, &format) << name;
    EXPECT_EQ(ParseArguments({"pfsconv", "-o", "out" + extension, "a.pfs"}).options.format, &format)
        << extension;

    // From here a real document is converted through the C interface, so that the row's binary
    // flag is tested against actual output.
    pfsconv_options* options = pfsconv_options_new();
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(pfsconv_options_set(options, "format", name.c_str(), nullptr), PFSCONV_OK);
    pfsconv_result* result = nullptr;
    const std::string example = std::string(PFS_EXAMPLES_DIR) + "/write-a.pfs";
    EXPECT_EQ(pfsconv_convert_file(example.c_str(), nullptr, options, &result), PFSCONV_OK)
        << name << ": " << pfsconv_result_message(result);
    std::size_t size = 0;
    const unsigned char* data = pfsconv_result_data(result, &size);
    // The size is passed explicitly because binary output may hold zero bytes, at which a C string
    // would end. The copy is made before the result is freed.
    const std::string output(reinterpret_cast<const char*>(data), size);
    EXPECT_FALSE(output.empty()) << name;
    // A zero byte is valid in UTF-8, so the encoding check does not rule it out; output with one
    // still counts as binary.
    const bool text = IsUtf8(output) && output.find('\0') == std::string::npos;
    EXPECT_EQ(format.binary, !text) << name;
    pfsconv_result_free(result);
    pfsconv_options_free(options);
  }
  EXPECT_EQ(DefaultFormat().name, "text");
  const std::pair<std::string_view, std::string_view> lookups[] = {
      {"TXT", "text"}, {"htm", "html"}, {"Odt", "odt"}, {"PDF", "pdf"}, {"rtf", ""}, {"", ""}};
  for (const auto& [name, found] : lookups) {
    const FormatSpec* format = FindFormat(name);
    // A null pointer, meaning no such format, is turned into "", which lets misses such as "rtf"
    // stand in the same table as hits.
    EXPECT_EQ(format == nullptr ? "" : format->name, found) << name;
  }
  const std::pair<std::string_view, std::string_view> paths[] = {
      {"a/b.FODT", "fodt"}, {"x.htm", "html"}, {"x.trace", "trace"},
      {"x.Pdf", "pdf"},     {"x.rtf", ""},     {"x", ""}};
  for (const auto& [path, found] : paths) {
    const FormatSpec* format = FormatFromExtension(path);
    EXPECT_EQ(format == nullptr ? "" : format->name, found) << path;
  }
}

// --help and the man page name every format of the table and its extension.
TEST(FormatTable, HelpAndManPageNameEveryFormat) {
  std::ifstream file(PFSCONV_MAN_PAGE);
  ASSERT_TRUE(file) << PFSCONV_MAN_PAGE;
  // The extra parentheses keep this from being parsed as the declaration of a function.
  std::string man((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string help = UsageText("pfsconv");
  // The text includes the line's end, so both the order of the names and the place of the wrap are
  // fixed.
  EXPECT_NE(help.find("text (default), odt, fodt, html, epub, docx, pdf, raw or\n"),
            std::string::npos)
      << help;
  // Every line fits a terminal of 80 columns.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  for (const FormatSpec& format : Formats()) {
    // ".B odt" or ".BR epub ," in the list of -t, ".odt," in the list of extensions.
    std::regex name("\\n\\.BR? " + std::string(format.name) + "( |\\n)");
    // The backslash escapes the dot that opens the extension: ".odt" becomes the pattern [(
    // ]\.odt[,)].
    std::regex extension("[( ]\\" + std::string(format.extension) + "[,)]");
    EXPECT_TRUE(std::regex_search(man, name)) << format.name;
    EXPECT_TRUE(std::regex_search(man, extension)) << format.extension;
  }
}

// The programs the build makes beside pfsconv are the table's rows that ask
// for one, and the man page names each of them.
TEST(FormatTable, TheAliasesAreTheTablesAndTheManPageNamesThem) {
  std::ifstream file(PFSCONV_MAN_PAGE);
  ASSERT_TRUE(file) << PFSCONV_MAN_PAGE;
  std::string man((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t name = man.find(".SH NAME\n"), synopsis = man.find(".SH SYNOPSIS");
  // If the NAME heading is missing, find gives npos, which is less than nothing, so the test stops
  // before substr could throw.
  ASSERT_LT(name, synopsis);
  const std::string nameLine = man.substr(name, synopsis - name);
  std::string aliases;
  for (const FormatSpec& format : Formats()) {
    const std::string program = "pfs2" + std::string(format.name);
    // A row without an alias must not be advertised, so its program name has to be absent from the
    // NAME section.
    if (!format.alias) {
      EXPECT_EQ(nameLine.find(program), std::string::npos) << program;
      continue;
    }
    // The names are joined with single spaces in table order and compared as one string below, so
    // the build's list must agree in order as well as in content.
    aliases += (aliases.empty() ? "" : " ") + program;
    EXPECT_TRUE(std::regex_search(nameLine, std::regex(" " + program + "[, ]"))) << program;
    // The program also needs a line to itself outside running text, either ".B pfs2odt" or ".BR
    // pfs2odt ,".
    EXPECT_TRUE(std::regex_search(man, std::regex("\n\\.BR? " + program + "( ,)?\n"))) << program;
  }
  EXPECT_EQ(aliases, PFSCONV_BUILT_ALIASES);
}

}  // namespace
}  // namespace pfsconv

namespace pfsconv {
namespace {

TEST(ParseSize, BytesOrBinaryMultiples) {
  // Suffixes count in powers of 1024 in either case, and a trailing B or iB changes nothing: "2KB"
  // is 2048 and "3MiB" is 3145728.
  const std::pair<const char*, std::uint64_t> good[] = {
      {"0", 0},         {"8388608", 8u << 20}, {"512K", 512u << 10}, {"8M", 8u << 20},
      {"8m", 8u << 20}, {"1G", 1u << 30},      {"3MiB", 3u << 20},   {"2KB", 2u << 10},
  };
  for (const auto& [text, bytes] : good) {
    // Starting from 1 makes the "0" row meaningful: a parser that returned true without storing a
    // value would fail it.
    std::uint64_t got = 1;
    EXPECT_TRUE(ParseSize(text, got)) << text;
    EXPECT_EQ(got, bytes) << text;
  }
  // The last two overflow in different ways. Twenty nines are already too large for 64 bits, while
  // 17179869184 is 2^34 and fits, but G multiplies it by 2^30 to 2^64, which would wrap to 0.
  for (const char* text :
       {"", "M", "-1", "8X", "8MM", "1.5M", "99999999999999999999", "17179869184G"}) {
    std::uint64_t got = 0;
    EXPECT_FALSE(ParseSize(text, got)) << text;
  }
}

}  // namespace
}  // namespace pfsconv
