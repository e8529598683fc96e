// The table of conversion options against what speaks of it elsewhere: the
// library's header, the man page and --help, and the Python package's
// keywords; and the format table against the Python package's and the
// scripts' lists of formats. Each test fails when one of them drifts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/option_table.h"
#include "base/format_names.h"
#include "options.h"
#include "pfsconv.h"

namespace pfsconv {
namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream file(std::string(PFS_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(file) << path;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The words a value of `row` may be: a flag's, a choice's or the formats.
std::vector<std::string> Words(const OptionKey& row) {
  std::vector<std::string> words(row.allowed.begin(), row.allowed.end());
  if (row.kind == OptionKind::Format) {
    for (const FormatSpec& format : Formats()) words.emplace_back(format.name);
  }
  return words;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Behaviour both ways in: the command line and pfsconv_options_set refuse a
// value in the same words, each naming the option as its caller knows it.
TEST(OptionVocabulary, OneCheckOneWording) {
  struct Case {
    std::vector<std::string> args;
    const char* key;
    const char* value;
    std::string typed, set;  // the command line's refusal; pfsconv_options_set's
  };
  const std::string formats =
      "; the formats are text (default), odt, fodt, html, epub, docx, pdf, raw or trace";
  const Case cases[] = {
      {{"--paper", "b5"},
       "paper",
       "b5",
       "--paper wants letter or a4, not 'b5'",
       "paper wants letter or a4, not 'b5'"},
      {{"--pdf-standard", "a-1b"},
       "pdf_standard",
       "a-1b",
       "--pdf-standard wants a-2u or none, not 'a-1b'",
       "pdf_standard wants a-2u or none, not 'a-1b'"},
      {{"--lang", "en_GB"},
       "lang",
       "en_GB",
       "--lang wants a language tag such as en or de-CH, not 'en_GB'",
       "lang wants a language tag such as en or de-CH, not 'en_GB'"},
      {{"-t", "rtf"},
       "format",
       "rtf",
       "unknown format 'rtf'" + formats,
       "unknown format 'rtf'" + formats},
      {{"-e", ""}, "encoding", "", "empty encoding name", "empty encoding name"},
  };
  pfsconv_options* library = pfsconv_options_new();
  ASSERT_NE(library, nullptr);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pfsconv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("a.pfs");
    EXPECT_EQ(ParseArguments(args).error, c.typed);
    char* error = nullptr;
    EXPECT_NE(pfsconv_options_set(library, c.key, c.value, &error), PFSCONV_OK) << c.key;
    EXPECT_EQ(error != nullptr ? std::string(error) : "", c.set);
    pfsconv_string_free(error);
  }
  pfsconv_options_free(library);
  // The option that needs text, on the command line and in the library.
  EXPECT_EQ(ParseArguments({"pfsconv", "--layout", "-t", "html", "a.pfs"}).error,
            "--layout lays out text; it does not apply to html");
  EXPECT_EQ(ParseArguments({"pfsconv", "--layout", "-o", "a.odt", "a.pfs"}).error,
            "--layout lays out text; it does not apply to odt");
  EXPECT_EQ(ParseArguments({"pfsconv", "--layout", "-t", "text", "a.pfs"}).error, "");
  EXPECT_EQ(RefuseFormat(OptionKeyOf(OptionId::Layout), "layout", "0", "html"), "");
  // Every row's default is a value it takes.
  for (const OptionKey& row : OptionKeys()) {
    EXPECT_EQ(&OptionKeyOf(row.id), &row) << row.key;
    if (!row.defaultValue.empty() || row.kind == OptionKind::Time) {
      EXPECT_EQ(RefuseValue(row, row.key, row.defaultValue), "") << row.key;
    }
  }
  EXPECT_EQ(OptionKeyOf(OptionId::Format).defaultValue, DefaultFormat().name);
}

// The header documents the keys in the table's order, each with its words
// quoted and its default marked.
TEST(OptionVocabulary, TheHeaderDocumentsEveryKey) {
  const std::string header = ReadSource("include/pfsconv.h");
  const std::size_t start = header.find("/* Options, as the converter");
  ASSERT_NE(start, std::string::npos);
  std::string text = header.substr(start, header.find("*/", start) - start);
  text = std::regex_replace(text, std::regex("\n \\* "), " ");
  std::vector<std::size_t> at;
  for (const OptionKey& row : OptionKeys()) {
    std::smatch found;
    const std::string rest = text.substr(at.empty() ? 0 : at.back());
    ASSERT_TRUE(
        std::regex_search(rest, found, std::regex("\\b" + std::string(row.key) + "(?= \"|,)")))
        << row.key << " is not documented, or not in the table's order";
    at.push_back((at.empty() ? 0 : at.back()) + static_cast<std::size_t>(found.position(0)));
  }
  at.push_back(text.size());
  for (std::size_t i = 0; i < OptionKeys().size(); ++i) {
    const OptionKey& row = OptionKeys()[i];
    const std::string stretch = text.substr(at[i], at[i + 1] - at[i]);
    for (const std::string& word : Words(row)) {
      EXPECT_TRUE(Has(stretch, "\"" + word + "\"")) << row.key << ": " << word;
    }
    if (!row.defaultValue.empty()) {
      EXPECT_TRUE(Has(stretch, "\"" + std::string(row.defaultValue) + "\" (the default"))
          << row.key;
    }
    if (!row.onlyFormat.empty()) {
      EXPECT_TRUE(Has(stretch, "format " + std::string(row.onlyFormat) + " only")) << row.key;
    }
  }
}

// The man page's entry of each conversion option, and its --help lines, name
// the words it takes and its default.
TEST(OptionVocabulary, TheManPageAndHelpDocumentEveryConversionOption) {
  std::string man = ReadSource("cli/pfsconv.1");
  man = std::regex_replace(man, std::regex("\\\\f[BIRP]"), "");
  man = std::regex_replace(man, std::regex("\\\\-"), "-");
  man = std::regex_replace(man, std::regex("\n\\.BR? "), "\n");
  const std::string help = UsageText("pfsconv");
  std::set<std::string_view> keys;
  for (const auto& [name, key] : ConversionOptionKeys()) {
    keys.insert(key);
    const OptionKey* row = FindOptionKey(key);
    ASSERT_NE(row, nullptr) << name;
    const std::string option = "--" + std::string(name);
    // ".TP\n-t ", " --to " FORMAT": the entry runs to the next .TP.
    const std::regex title("\n\\.TP\n[^\n]*\"?" + option + "\\b");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(man, found, title)) << option;
    const std::size_t from = static_cast<std::size_t>(found.position(0)) + 4;
    const std::string entry = man.substr(from, man.find("\n.TP", from) - from);
    std::size_t line = help.find(option + " ");
    if (line == std::string::npos) line = help.find(option + "\n");
    ASSERT_NE(line, std::string::npos) << option;
    const std::string lines = help.substr(line, help.find("\n  -", line) - line);
    if (row->kind == OptionKind::Choice) {
      for (const std::string& word : Words(*row)) {
        EXPECT_TRUE(std::regex_search(entry, std::regex("\\b" + word + "\\b"))) << option << word;
        EXPECT_TRUE(Has(lines, word)) << option << ": " << word;
      }
    }
    if (row->kind != OptionKind::Flag && !row->defaultValue.empty()) {
      const std::string value(row->defaultValue);
      const std::regex marked(value + "\\s+\\(the default|default is " + value + "\\b");
      EXPECT_TRUE(std::regex_search(entry, marked)) << option << ": " << entry;
      EXPECT_TRUE(std::regex_search(lines, std::regex(value + " \\(the default|default " + value +
                                                      "\\b|" + value + " \\(default\\)")))
          << option << ": " << lines;
    }
  }
  // The keys the command line leaves to the library's callers.
  for (std::string_view key : {"title", "date", "origin", "threads"}) {
    EXPECT_EQ(keys.count(key), 0u) << key;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), OptionKeys().size()) << "a key of the table that no option sets";
}

// The Python package's keywords: each sets a key of the table, and its
// default is the table's (or None, which leaves the library's).
TEST(OptionVocabulary, ThePythonKeywordsAreTheTables) {
  const std::string module = ReadSource("python/pfsfilter/__init__.py");
  const std::size_t def = module.find("\ndef conversion(");
  ASSERT_NE(def, std::string::npos);
  const std::string signature = module.substr(def, module.find(") -> ", def) - def);
  const std::size_t dict = module.find("settings = {", def);
  ASSERT_NE(dict, std::string::npos);
  const std::string settings = module.substr(dict, module.find('}', dict) - dict);
  std::map<std::string, std::string> keywordOf;
  const std::regex entry("\"(\\w+)\": (?:bool\\()?(\\w+)");
  for (std::sregex_iterator it(settings.begin(), settings.end(), entry), end; it != end; ++it) {
    keywordOf[(*it)[1]] = (*it)[2];
  }
  ASSERT_FALSE(keywordOf.empty());
  for (const auto& [key, keyword] : keywordOf) {
    const OptionKey* row = FindOptionKey(key);
    ASSERT_NE(row, nullptr) << key << " is no key of the library";
    std::smatch found;
    ASSERT_TRUE(std::regex_search(signature, found,
                                  std::regex("\\b" + keyword + ": [^=]+= (\"[^\"]*\"|\\w+)")))
        << keyword;
    const std::string given = found[1];
    if (given == "None") continue;
    const std::string expected = row->kind == OptionKind::Flag
                                     ? (row->defaultValue == "1" ? "True" : "False")
                                     : "\"" + std::string(row->defaultValue) + "\"";
    EXPECT_EQ(given, expected) << keyword;
  }
  // The batch's command line offers the choices the table has.
  const std::string batch = ReadSource("python/pfsfilter/dask_batch.py");
  std::smatch paper;
  ASSERT_TRUE(std::regex_search(
      batch, paper, std::regex("\"--paper\", default=\"(\\w+)\", choices=\\[([^\\]]*)")));
  EXPECT_EQ(paper[1].str(), OptionKeyOf(OptionId::Paper).defaultValue);
  std::string choices;
  for (std::string_view word : OptionKeyOf(OptionId::Paper).allowed) {
    choices += (choices.empty() ? "\"" : ", \"") + std::string(word) + "\"";
  }
  EXPECT_EQ(paper[2].str(), choices);
}

// The Python package's FORMATS: the table's names in its order, each with
// whether its output is bytes.
TEST(FormatTable, ThePythonFormatsAreTheTables) {
  const std::string module = ReadSource("python/pfsfilter/__init__.py");
  const std::size_t at = module.find("FORMATS: Dict[str, bool] = {");
  ASSERT_NE(at, std::string::npos);
  const std::string dict = module.substr(at, module.find('}', at) - at);
  std::string listed, table;
  const std::regex entry("\"(\\w+)\": (True|False)");
  for (std::sregex_iterator it(dict.begin(), dict.end(), entry), end; it != end; ++it) {
    listed += (*it)[1].str() + ":" + (*it)[2].str() + " ";
  }
  for (const FormatSpec& format : Formats()) {
    table += std::string(format.name) + (format.binary ? ":True " : ":False ");
  }
  EXPECT_EQ(listed, table);
}

// scripts/formats, which the checks that run in every format read, prints
// the table's names in its order.
TEST(FormatTable, TheScriptsReadTheTable) {
  const std::string command = "bash '" + std::string(PFS_SOURCE_DIR) + "/scripts/formats'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string printed;
  for (int c; (c = std::fgetc(pipe)) != EOF;) printed += static_cast<char>(c);
  EXPECT_EQ(pclose(pipe), 0);
  std::string table;
  for (const FormatSpec& format : Formats()) table += std::string(format.name) + "\n";
  EXPECT_EQ(printed, table);
}

}  // namespace
}  // namespace pfsconv
