// Defaults of pfsconv's command line, set once: the words of the environment
// variable PFSCONV_OPTIONS or, when it is not set, of the file
// $XDG_CONFIG_HOME/pfsconv/options (~/.config/pfsconv/options). They come
// before the command line's own words, which override them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pfsconv {

struct Defaults {
  std::vector<std::string> words;  // command-line words: "--paper", "a4", "-eCP850"
  std::string from;                // "PFSCONV_OPTIONS" or the file's path; empty: none
  std::string error;               // set when they cannot be used, naming where they are
};

// getenv in the program; a table in the tests.
using Environment = std::function<const char*(const char*)>;

Defaults ReadDefaults(const Environment& environment);

// `args` (the program's name first) with the defaults that apply to its mode
// put after the name: identification takes only --jobs.
std::vector<std::string> WithDefaults(const std::vector<std::string>& args,
                                      const Defaults& defaults);

// The lines that end --help: which options can be defaults, where, and those
// in force.
std::string DefaultsHelp(const Defaults& defaults);

}  // namespace pfsconv
