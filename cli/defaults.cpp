// Only options that choose how documents are read and written can be
// defaults, each with a value that a later one on the command line replaces:
// words from the environment never name inputs or outputs, replace files
// or switch the mode.
#include "defaults.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <system_error>

#include "options.h"

namespace pfsconv {
namespace {

// Gathers default command-line words from the environment or a file, checks them and merges them
// with the user's own. ReadDefaults splits its source into words, and Check refuses options that
// are not in the table or that the real parser rejects. WithDefaults then puts the words that suit
// the mode between the program's name and the user's arguments, so that the later word wins. Both
// rely on OptionAt for how many words an option takes, so WithDefaults needs words that passed
// Check.
struct DefaultOption {
  std::string_view longName;
  char shortName;    // 0: a long name only
  bool identifying;  // applies to --identify too
};

// An option added here must be named in kAllowed too, which the error and help texts quote.
const DefaultOption kDefaultOptions[] = {
    {"encoding", 'e', false}, {"lang", 0, false},  {"paper", 0, false},
    {"max-size", 0, false},   {"jobs", 'j', true},
};

constexpr std::string_view kVariable = "PFSCONV_OPTIONS";
constexpr std::string_view kAllowed =
    "--encoding (-e), --lang, --paper, --max-size and --jobs (-j)";

// The option the word at `at` starts, and how many words it takes (1 or 2);
// nullptr when it is none that can be a default.
const DefaultOption* OptionAt(const std::vector<std::string>& words, std::size_t at,
                              std::size_t& taken) {
  const std::string& word = words[at];
  const DefaultOption* found = nullptr;
  bool valueInWord = false;
  for (const DefaultOption& option : kDefaultOptions) {
    if (word.rfind("--", 0) == 0) {
      // Without '=' the length is npos - 2, still past the end, so substr takes the whole rest. In
      // "--paper=a4" the '=' is at 7, and 7 - 2 = 5 characters give "paper".
      const std::string_view name = std::string_view(word).substr(2, word.find('=') - 2);
      if (name == option.longName) {
        found = &option;
        valueInWord = word.find('=') != std::string::npos;
      }
    } else if (option.shortName != 0 && word.size() >= 2 && word[0] == '-' &&
               word[1] == option.shortName) {
      found = &option;
      valueInWord = word.size() > 2;
    }
  }
  // A joined value, as in "-eCP850" or "--paper=a4", makes one word; "-e CP850" makes two.
  taken = valueInWord ? 1 : 2;
  return found;
}

// Splits at white space and knows no quoting, so a value cannot hold a space. A '#' opens a
// comment just as the first visible character of a line; further along it is part of a word.
std::vector<std::string> Words(std::istream& in) {
  std::vector<std::string> words;
  std::string line;
  while (std::getline(in, line)) {
    if (const std::size_t first = line.find_first_not_of(" \t");
        first != std::string::npos && line[first] == '#') {
      continue;
    }
    std::istringstream split(line);
    words.insert(words.end(), std::istream_iterator<std::string>(split),
                 std::istream_iterator<std::string>());
  }
  return words;
}

// Why `words` cannot be defaults, or "".
std::string Check(const std::vector<std::string>& words) {
  for (std::size_t at = 0; at < words.size();) {
    std::size_t taken = 0;
    if (OptionAt(words, at, taken) == nullptr) {
      return "'" + words[at] + "' cannot be a default; " + std::string(kAllowed) + " can";
    }
    // With "--paper" as the last word, taken is 2 but one word is left. It must be caught before
    // the "-" is added below, which the parse could take for the missing value.
    if (at + taken > words.size()) return "option '" + words[at] + "' needs a value";
    at += taken;
  }
  std::vector<std::string> args{"pfsconv"};
  args.insert(args.end(), words.begin(), words.end());
  args.push_back("-");  // an input, which the parse wants
  return ParseArguments(args).error;
}

}  // namespace

Defaults ReadDefaults(const Environment& environment) {
  Defaults defaults;
  // A variable that is set but empty still counts: the file is not read, so an empty value turns
  // its defaults off.
  if (const char* value = environment(kVariable.data()); value != nullptr) {
    std::istringstream in(value);
    defaults.words = Words(in);
    defaults.from = kVariable;
  } else {
    std::string folder;
    if (const char* xdg = environment("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
      folder = xdg;
    } else if (const char* home = environment("HOME"); home != nullptr && home[0] != '\0') {
      folder = std::string(home) + "/.config";
    }
    if (folder.empty()) return defaults;
    const std::string path = folder + "/pfsconv/options";
    // The error code keeps exists from throwing. A path that cannot be checked counts as no file,
    // while a file that exists but does not open is an error.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return defaults;
    std::ifstream in(path);
    if (!in) {
      defaults.error = "cannot read the defaults in " + path;
      return defaults;
    }
    defaults.words = Words(in);
    defaults.from = path;
  }
  if (std::string why = Check(defaults.words); !why.empty()) {
    defaults.error = "the defaults in " + defaults.from + ": " + why;
  }
  if (defaults.words.empty()) defaults.from.clear();
  return defaults;
}

std::vector<std::string> WithDefaults(const std::vector<std::string>& args,
                                      const Defaults& defaults) {
  if (args.empty()) return args;
  const bool identifying = ParseArguments(args).options.mode == Mode::Identify;
  std::vector<std::string> all{args.front()};
  for (std::size_t at = 0; at < defaults.words.size();) {
    std::size_t taken = 0;
    const DefaultOption* option = OptionAt(defaults.words, at, taken);
    // With the defaults "--paper a4 -j4", "pfsconv --identify x" becomes "pfsconv -j4 --identify
    // x": the paper is passed over, both its words at once.
    if (option != nullptr && (option->identifying || !identifying)) {
      all.insert(all.end(), defaults.words.begin() + static_cast<std::ptrdiff_t>(at),
                 defaults.words.begin() + static_cast<std::ptrdiff_t>(at + taken));
    }
    at += taken;
  }
  all.insert(all.end(), args.begin() + 1, args.end());
  return all;
}

std::string DefaultsHelp(const Defaults& defaults) {
  std::string text =
      "\n"
      "Defaults for " +
      std::string(kAllowed) +
      "\n"
      "can be set in the environment variable PFSCONV_OPTIONS or, without it, in\n"
      "the file $XDG_CONFIG_HOME/pfsconv/options (~/.config/pfsconv/options), such\n"
      "as \"--paper a4 --lang de\"; the command line overrides them.\n";
  if (defaults.from.empty()) return text + "Defaults in force: none.\n";
  text += "Defaults in force, from " + defaults.from + ":";
  for (const std::string& word : defaults.words) text += " " + word;
  return text + "\n";
}

}  // namespace pfsconv
