// Parsing the command line.
#include "options.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <span>

namespace pfsconv {
namespace {

const FormatSpec* FormatFromProgram(std::string_view program) {
  std::string base = std::filesystem::path(program).filename().string();
  if (base.rfind("pfs2", 0) != 0) return nullptr;
  return FindFormat(base.substr(4));
}

// Options that take a value, by their long and short names.
struct ValueOption {
  std::string_view longName;
  char shortName;
};
constexpr ValueOption kValueOptions[] = {
    {"to", 't'}, {"output", 'o'}, {"encoding", 'e'}, {"jobs", 'j'}, {"files-from", 0}};

bool ApplyValue(std::string_view name, const std::string& value, Options& options,
                const FormatSpec*& explicitFormat, std::string& error) {
  if (name == "to") {
    explicitFormat = FindFormat(value);
    if (!explicitFormat) error = "unknown format '" + value + "'";
  } else if (name == "output") {
    if (value.empty()) error = "empty output name";
    options.output = value;
  } else if (name == "encoding") {
    if (value.empty()) error = "empty encoding name";
    options.encoding = value;
  } else if (name == "jobs") {
    unsigned jobs = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
    if (ec != std::errc() || end != value.data() + value.size() || jobs == 0 || jobs > 1024) {
      error = "-j wants a number of jobs from 1 to 1024, not '" + value + "'";
    }
    options.jobs = jobs;
  } else if (name == "files-from") {
    options.filesFrom.push_back(value);
  }
  return error.empty();
}

bool ApplyFlag(std::string_view name, Options& options, std::string& error) {
  if (name == "help" || name == "h") {
    options.mode = Mode::Help;
  } else if (name == "version" || name == "V") {
    if (options.mode != Mode::Help) options.mode = Mode::Version;
  } else if (name == "identify" || name == "i") {
    if (options.mode == Mode::Convert) options.mode = Mode::Identify;
  } else if (name == "json") {
    options.json = true;
    if (options.mode == Mode::Convert) options.mode = Mode::Identify;
  } else if (name == "commands") {
    options.commands = true;
  } else if (name == "quiet" || name == "q") {
    options.quiet = true;
  } else {
    error =
        "unknown option '" + std::string(name.size() == 1 ? "-" : "--") + std::string(name) + "'";
  }
  return error.empty();
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  Options& options = parsed.options;
  std::string& error = parsed.error;
  const FormatSpec* explicitFormat = nullptr;
  bool onlyFiles = false;

  for (std::size_t i = 1; i < args.size() && error.empty(); ++i) {
    const std::string& arg = args[i];
    if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
      if (arg == "-" && !onlyFiles) {
        error = "documents are read from files; use --files-from - for a list on standard input";
        break;
      }
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    if (arg.rfind("--", 0) == 0) {
      std::string name = arg.substr(2);
      std::optional<std::string> value;
      if (auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
      bool takesValue = std::any_of(std::begin(kValueOptions), std::end(kValueOptions),
                                    [&](const ValueOption& o) { return o.longName == name; });
      if (!takesValue) {
        if (value) {
          error = "option '--" + name + "' takes no value";
        } else {
          ApplyFlag(name, options, error);
        }
        continue;
      }
      if (!value) {
        if (i + 1 >= args.size()) {
          error = "option '--" + name + "' needs a value";
          break;
        }
        value = args[++i];
      }
      ApplyValue(name, *value, options, explicitFormat, error);
      continue;
    }
    // A cluster of short options; one that takes a value ends the cluster.
    for (std::size_t k = 1; k < arg.size() && error.empty(); ++k) {
      char c = arg[k];
      const ValueOption* option = nullptr;
      for (const auto& o : kValueOptions) {
        if (o.shortName == c) option = &o;
      }
      if (option == nullptr) {
        ApplyFlag(std::string_view(&arg[k], 1), options, error);
        continue;
      }
      std::string value;
      if (k + 1 < arg.size()) {
        value = arg.substr(k + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        error = std::string("option '-") + c + "' needs a value";
        break;
      }
      ApplyValue(option->longName, value, options, explicitFormat, error);
      break;
    }
  }
  if (!error.empty() || options.mode == Mode::Help || options.mode == Mode::Version) {
    return parsed;
  }

  const FormatSpec* fromProgram = args.empty() ? nullptr : FormatFromProgram(args[0]);
  const FormatSpec* fromOutput =
      options.output.empty() ? nullptr : FormatFromExtension(options.output);
  for (const FormatSpec* format : {explicitFormat, fromOutput, fromProgram, &DefaultFormat()}) {
    if (format != nullptr) {
      options.format = format;
      break;
    }
  }

  if (options.inputs.empty() && options.filesFrom.empty()) {
    error = "no input files";
  } else if (options.mode == Mode::Identify && !options.output.empty()) {
    error = "--identify writes to standard output; -o does not apply";
  }
  return parsed;
}

std::string UsageText(std::string_view program) {
  std::string name = std::filesystem::path(program).filename().string();
  if (name.empty()) name = "pfsconv";
  // "text (default), odt, ... or trace", from the format table.
  std::string formats;
  std::span<const FormatSpec> all = Formats();
  for (std::size_t i = 0; i < all.size(); ++i) {
    formats += i == 0 ? "" : i + 1 == all.size() ? " or " : ", ";
    formats += all[i].name;
    if (&all[i] == &DefaultFormat()) formats += " (default)";
  }
  return "Usage: " + name +
         " [OPTIONS] FILE...\n"
         "Convert PFS-family word-processor documents to today's formats.\n"
         "\n"
         "  -t, --to FORMAT       " +
         formats +
         ";\n"
         "                        without it, the extension of -o FILE decides\n"
         "  -o, --output PATH     the output file, or a directory for several inputs;\n"
         "                        without it one document goes to standard output and\n"
         "                        several are written beside their inputs\n"
         "  -e, --encoding NAME   code page of the documents' characters (default CP437;\n"
         "                        any name iconv knows, such as CP850)\n"
         "      --commands        keep embedded command text and the spaces of blank lines\n"
         "  -i, --identify        name the type of each file instead of converting it\n"
         "      --json            with --identify: one JSON object a line\n"
         "  -j, --jobs N          convert N files at a time (default: one per core)\n"
         "      --files-from FILE read more input paths from FILE, one a line ('-': stdin)\n"
         "  -q, --quiet           no progress bar and no summary\n"
         "  -h, --help            show this help\n"
         "  -V, --version         show the version\n"
         "\n"
         "Directories are walked recursively. Exit status: 0 when every file converted,\n"
         "1 when any failed or was not recognised, 2 for wrong usage.\n";
}

}  // namespace pfsconv
