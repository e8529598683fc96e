// Parsing the command line with getopt_long: one row per option, which says
// its names, its value, the modes it applies to, its --help text and what it
// sets.
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <tuple>

#include "api/option_table.h"
#include "platform/process.h"

namespace pfsconv {
namespace {

// Turns the command line into an Options value or one error message. kOptions is the table behind
// it all: ParseArguments builds getopt_long's tables from it and sets each option through its key
// or its apply function, LongOptionError searches it for the reason of a refusal, and UsageText
// lays it out as help. Checks that depend on several options wait until the scan is over, since
// options may come in any order. The program's name can choose the format too: what follows "pfs2"
// in it is looked up as a format's name.
const FormatSpec* FormatFromProgram(std::string_view program) {
  std::string base = platform::ProgramName(std::string(program));
  if (base.rfind("pfs2", 0) != 0) return nullptr;
  return FindFormat(base.substr(4));
}

// The modes an option applies to.
enum ModeBits : unsigned { kConverting = 1, kIdentifying = 2, kBoth = 3 };

// What the parse has learned so far.
struct ParseState {
  // Refers into the ParsedArguments that is returned, so what an option sets is in the result at
  // once.
  Options& options;
  std::string modeOption;  // as typed: the option that chose identification
  // Kept apart from reportCsv, which is false both for jsonl and when nothing was given. It lets
  // --report-format without --report be refused.
  bool reportFormatGiven = false;
  std::string error;
};

// A row needs a key or an apply function: with an empty key, ParseArguments calls apply without a
// test for null. longName must be a string literal, since getopt_long gets its data() and reads up
// to the NUL.
struct OptionSpec {
  std::string_view longName;
  char shortName;             // 0: a long name only
  std::string_view argument;  // empty: a flag; "[=...]": a value that may be left out
  unsigned modes;
  std::string_view help;  // lines of --help; "{formats}" stands for the format list
  // A conversion option: the library's key it sets to the value (a flag to
  // "1"), checked as the library checks it; else `apply` sets the option.
  std::string_view key;
  // `typed` is the option as the user wrote it, for messages.
  void (*apply)(ParseState& state, const std::string& typed, const std::string& value);
};

// A conversion option: its text kept for the library, once checked as the
// library checks it.
void SetKey(ParseState& state, std::string_view key, const std::string& typed,
            const std::string& value) {
  // The key must be in the library's table, as the row found is used without a test for null.
  const OptionKey& row = *FindOptionKey(key);
  state.error = RefuseValue(row, typed, value);
  std::vector<Setting>& settings = state.options.settings;
  // The last value given wins: after -t pdf -t text one format setting is left. SettingOf takes
  // the first match and so counts on one setting a key.
  std::erase_if(settings, [&](const Setting& set) { return set.key == key; });
  settings.push_back({std::string(key), value, typed});
}

// Changes the mode only from Convert, so Help and Version stay. The first option that led here is
// kept, to be quoted when a conversion option is refused beside it.
void ChooseIdentify(ParseState& state, const std::string& typed) {
  if (state.options.mode == Mode::Convert) state.options.mode = Mode::Identify;
  if (state.modeOption.empty()) state.modeOption = typed;
}

// --json-style or --csv-style: `value` is one of `styles`.
void ChooseStyle(ParseState& state, const std::string& typed, const std::string& value,
                 std::initializer_list<std::pair<std::string_view, RecordStyle>> styles) {
  ChooseIdentify(state, typed);
  std::string names;
  std::size_t left = styles.size();
  for (const auto& [name, style] : styles) {
    if (name == value) {
      state.options.style = style;
      return;
    }
    // left counts the names still to come, which picks the separator: three styles read "pfsconv,
    // sf or droid", two read "pfsconv or sf".
    names += std::string(name) + (--left == 0 ? "" : left == 1 ? " or " : ", ");
  }
  state.error = typed + " wants " + names + ", not '" + value + "'";
}

// In the order --help lists them.
const OptionSpec kOptions[] = {
    {"to", 't', "FORMAT", kConverting, "{formats}; without it, the extension of -o FILE decides",
     "format", nullptr},
    {"output",
     'o',
     "PATH",
     kConverting,
     "the output file, or the directory that several inputs,\n"
     "a folder or a list need; without it one document goes\n"
     "to standard output",
     {},
     [](ParseState& s, const std::string&, const std::string& value) {
       // An empty name has to be refused here, as an empty options.output later means that no -o
       // was given.
       if (value.empty()) s.error = "empty output name";
       s.options.output = value;
     }},
    {"beside",
     0,
     "",
     kConverting,
     "write each output beside its input, instead of -o DIR",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.beside = true; }},
    {"overwrite",
     0,
     "",
     kConverting,
     "replace output files that are there already",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.overwrite = true; }},
    {"skip-existing",
     0,
     "",
     kConverting,
     "leave output files that are there already, and convert\nonly the rest (to resume a batch)",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.skipExisting = true; }},
    {"strict",
     0,
     "",
     kBoth,
     "files found in a folder that are no PFS documents fail\nthe run instead of being skipped",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.strict = true; }},
    {"deleted",
     0,
     "",
     kConverting,
     "convert the deleted documents that a disk image still\nholds, marked as recovered",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.deleted = true; }},
    {"report",
     0,
     "FILE",
     kConverting,
     "write a record of each conversion to FILE ('-': standard\noutput), a JSON line each",
     {},
     [](ParseState& s, const std::string&, const std::string& value) {
       // Refused here because an empty report later means that --report was not given.
       if (value.empty()) s.error = "empty report name";
       s.options.report = value;
     }},
    {"report-format",
     0,
     "F",
     kConverting,
     "the --report as jsonl (the default) or csv",
     {},
     [](ParseState& s, const std::string& typed, const std::string& value) {
       if (value != "jsonl" && value != "csv") {
         s.error = typed + " wants jsonl or csv, not '" + value + "'";
       }
       s.options.reportCsv = value == "csv";
       s.reportFormatGiven = true;
     }},
    {"encoding", 'e', "NAME", kConverting,
     "code page of the documents' characters (default CP437;\n"
     "any single-byte code page iconv knows, such as CP850)",
     "encoding", nullptr},
    {"commands", 0, "", kConverting, "keep embedded command text and the spaces of blank lines",
     "commands", nullptr},
    {"proportional", 0, "", kConverting,
     "set the text in a proportional font instead of the\n"
     "monospaced one the documents were typed in",
     "proportional", nullptr},
    {"layout", 0, "", kConverting,
     "with -t text: lay the text out as printed (margins,\n"
     "indents, tab stops, header and footer on every page,\n"
     "a form feed between pages), not a paragraph a line",
     "layout", nullptr},
    {"lang", 0, "TAG", kConverting,
     "the documents' language, such as en or de-CH, for the\n"
     "outputs' metadata (default und, undetermined)",
     "lang", nullptr},
    {"paper", 0, "SIZE", kConverting,
     "letter (the default) or a4; a document wider than it\n"
     "gets 14 7/8 x 11 in fanfold (a4: a4 turned) or wider",
     "paper", nullptr},
    {"pdf-standard", 0, "ID", kConverting,
     "with -t pdf: a-2u (the default), PDF/A-2u for archives,\n"
     "or none for plain PDF",
     "pdf_standard", nullptr},
    {"identify",
     'i',
     "",
     kIdentifying,
     "name the type of each file instead of converting it",
     {},
     [](ParseState& s, const std::string& typed, const std::string&) { ChooseIdentify(s, typed); }},
    {"json",
     0,
     "",
     kIdentifying,
     "with --identify: one JSON object a line",
     {},
     [](ParseState& s, const std::string& typed, const std::string&) {
       s.options.json = true;
       // --json chooses identification by itself, so it needs no --identify beside it. It leaves
       // the style alone, so --json-style sf --json still gives sf.
       ChooseIdentify(s, typed);
     }},
    {"csv",
     0,
     "",
     kIdentifying,
     "with --identify: CSV, a header and a row a file",
     {},
     [](ParseState& s, const std::string& typed, const std::string&) {
       s.options.csv = true;
       ChooseIdentify(s, typed);
     }},
    {"json-style",
     0,
     "STYLE",
     kIdentifying,
     "--json in another tool's shape: sf, one document of\n"
     "all files as siegfried's sf -json writes; pfsconv (the\n"
     "default), a line each",
     {},
     [](ParseState& s, const std::string& typed, const std::string& value) {
       // Implies --json, and through ChooseStyle --identify. Both style options write the same
       // style field, but giving both sets json and csv, which ParseArguments refuses together.
       s.options.json = true;
       ChooseStyle(s, typed, value, {{"pfsconv", RecordStyle::Own}, {"sf", RecordStyle::Sf}});
     }},
    {"csv-style",
     0,
     "STYLE",
     kIdentifying,
     "--csv in another tool's shape: sf (sf -csv), droid\n"
     "(DROID's CSV export, with rows for folders and\n"
     "containers), or pfsconv (the default)",
     {},
     [](ParseState& s, const std::string& typed, const std::string& value) {
       s.options.csv = true;
       ChooseStyle(
           s, typed, value,
           {{"pfsconv", RecordStyle::Own}, {"sf", RecordStyle::Sf}, {"droid", RecordStyle::Droid}});
     }},
    {"hash",
     0,
     "[=ALG]",
     kIdentifying,
     "with --identify: each file's digest, md5, sha1, sha256\n(the default) or sha512",
     {},
     [](ParseState& s, const std::string& typed, const std::string& value) {
       // An empty value stands for the bare --hash and gives sha256. As the value may be left out,
       // getopt_long takes it only after a '=': in "--hash md5" the md5 is an input file.
       s.options.hash = FindHashChoice(value.empty() ? "sha256" : value);
       if (s.options.hash == nullptr) {
         s.error = typed + " wants md5, sha1, sha256 or sha512, not '" + value + "'";
       }
     }},
    {"jobs",
     'j',
     "N",
     kBoth,
     "convert N files at a time (default: one per core)",
     {},
     [](ParseState& s, const std::string& typed, const std::string& value) {
       unsigned jobs = 0;
       auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
       // The whole text must be a number: "4x" stops before the end, "-1" does not parse as
       // unsigned, and a value too large for the type sets ec.
       if (ec != std::errc() || end != value.data() + value.size() || jobs == 0 || jobs > 1024) {
         s.error = typed + " wants a number of jobs from 1 to 1024, not '" + value + "'";
       }
       s.options.jobs = jobs;
     }},
    {"files-from",
     0,
     "FILE",
     kBoth,
     "read more input paths from FILE, one a line ('-': stdin)",
     {},
     [](ParseState& s, const std::string&, const std::string& value) {
       // The option may be repeated, and the lists are kept in the order given.
       s.options.filesFrom.push_back(value);
     }},
    {"null",
     '0',
     "",
     kBoth,
     "the --files-from lists' names end in NUL, not a line end",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.nullSeparated = true; }},
    {"max-size",
     0,
     "SIZE",
     kConverting,
     "refuse larger documents (default 8M; K, M, G; 0: none)",
     {},
     [](ParseState& s, const std::string& typed, const std::string& value) {
       // ParseSize writes its result only on success, so a refused value leaves maxSize as it was.
       if (!ParseSize(value, s.options.maxSize)) {
         s.error = typed + " wants a size such as 8M, 512K or 0 (no limit), not '" + value + "'";
       }
     }},
    {"verbose",
     'v',
     "",
     kConverting,
     "name each file and its output as it is done",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.verbose = true; }},
    {"quiet",
     'q',
     "",
     kBoth,
     "errors only: no progress bar, warnings or summary",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.quiet = true; }},
    {"help",
     'h',
     "",
     kBoth,
     "show this help",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.mode = Mode::Help; }},
    {"version",
     'V',
     "",
     kBoth,
     "show the version",
     {},
     [](ParseState& s, const std::string&, const std::string&) { s.options.mode = Mode::Version; }},
};

// Why getopt_long refused the argument `arg` (a long option, "--name[=value]").
std::string LongOptionError(const std::string& arg) {
  // getopt_long answers '?' alike for an unknown name, an ambiguous one and an unwanted value, so
  // the reason is worked out again from the table. "--out=x" gives "out"; without a '=' the count
  // wraps to a huge one and substr takes the rest.
  std::string name = arg.substr(2, arg.find('=') - 2);
  bool hasValue = arg.find('=') != std::string::npos;
  std::vector<const OptionSpec*> matches;
  for (const OptionSpec& spec : kOptions) {
    // A full name wins over longer ones that begin with it, as --json does over --json-style.
    if (spec.longName == name) {
      matches = {&spec};
      break;
    }
    // getopt_long accepts abbreviations, so a name counts by its beginning: --s fits both
    // --skip-existing and --strict and is reported as ambiguous.
    if (spec.longName.substr(0, name.size()) == name) matches.push_back(&spec);
  }
  if (matches.empty()) return "unknown option '--" + name + "'";
  if (matches.size() > 1) {
    std::string error = "option '--" + name + "' is ambiguous; it could be";
    for (const OptionSpec* spec : matches) error += " '--" + std::string(spec->longName) + "'";
    return error;
  }
  // With one row left only the value can be wrong: given to a flag, or left out where one is
  // needed.
  if (matches.front()->argument.empty() && hasValue)
    return "option '--" + name + "' takes no value";
  return "option '--" + name + "' needs a value";
}

}  // namespace

// Expects the program's name in args[0]. After the scan come the checks: the mode, standard input,
// options that need another, contrary pairs, the format, and last the inputs. The first that fails
// fills parsed.error and returns at once, possibly before options.format is chosen, so a caller
// must look at the error before it uses the options.
ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  ParseState state{parsed.options, {}, false, {}};
  Options& options = parsed.options;

  // getopt_long's tables: '-' hands over the file names in their place among
  // the options, ':' reports a missing value apart from an unknown option.
  std::string shortOptions = "-:";
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    const OptionSpec& spec = kOptions[i];
    int hasArg = spec.argument.empty()          ? no_argument
                 : spec.argument.front() == '[' ? optional_argument
                                                : required_argument;
    if (spec.shortName != 0) {
      shortOptions += spec.shortName;
      // One ':' marks a required value. A value that may be left out gets none, so a row with
      // "[=...]" and a short name would be read as a flag under that letter; --hash has no short
      // name.
      if (hasArg == required_argument) shortOptions += ':';
    }
    // The code is 256 plus the row's index, above the letters that short options return: --output,
    // row 1, comes back as 257 and -o as 'o'.
    longOptions.push_back({spec.longName.data(), hasArg, nullptr, static_cast<int>(256 + i)});
  }
  // getopt_long finds the end of the table by this row of zeros.
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long wants pointers to writable strings, and optarg points into them. The copies must
  // outlive the scan and not be resized once their addresses are in argv.
  std::vector<std::string> copies(args);
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(args.size());

  // Each option given, as typed, for the check against the mode.
  std::vector<std::pair<const OptionSpec*, std::string>> given;
  optind = 0;  // a fresh scan, also when parsing twice
  // Keeps getopt_long from printing messages of its own, since the error goes back in
  // parsed.error.
  opterr = 0;
  while (state.error.empty() && options.mode != Mode::Help && options.mode != Mode::Version) {
    // Taken before the call, which moves optind past the argument and its value: for "--output x"
    // at index 3 it goes to 5. In a cluster such as -vq it stays put until the last letter is
    // read.
    const int at = optind == 0 ? 1 : optind;  // the argument being read
    int longIndex = -1;
    int c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), &longIndex);
    if (c == -1) break;
    const std::string current = at < argc ? args[static_cast<std::size_t>(at)] : std::string();
    if (c == 1) {
      options.inputs.emplace_back(optarg);
      continue;
    }
    if (c == '?' || c == ':') {
      // optopt serves to name a short option's letter; a long option is judged from its own text.
      if (current.rfind("--", 0) == 0) {
        state.error = LongOptionError(current);
      } else if (c == ':') {
        state.error = std::string("option '-") + static_cast<char>(optopt) + "' needs a value";
      } else {
        state.error = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
      }
      break;
    }
    const OptionSpec* spec = nullptr;
    std::string typed;
    if (c >= 256) {
      spec = &kOptions[c - 256];
      // Cut at the '=' but otherwise as typed, so messages quote an abbreviation such as --out as
      // the user wrote it.
      typed = current.substr(0, current.find('='));
    } else {
      for (const OptionSpec& s : kOptions) {
        // A row is found, since the letters getopt_long can return here were put into shortOptions
        // from this same table.
        if (s.shortName == c) spec = &s;
      }
      typed = std::string("-") + static_cast<char>(c);
    }
    const std::string value = optarg != nullptr ? std::string(optarg) : std::string();
    if (!spec->key.empty()) {
      SetKey(state, spec->key, typed, spec->argument.empty() ? "1" : value);
    } else {
      spec->apply(state, typed, value);
    }
    // Kept for after the scan, because a later option may still change the mode, as in "-o x
    // --identify".
    given.emplace_back(spec, typed);
  }
  // At "--" getopt_long stops with optind just past it, so the rest are taken as file names even
  // where they begin with '-'.
  for (int i = optind; state.error.empty() && i < argc; ++i) {
    options.inputs.push_back(args[static_cast<std::size_t>(i)]);  // after "--"
  }
  parsed.error = state.error;
  // Help and Version return before the checks, so options given earlier that do not go together
  // raise no error. A mistake met before --help is still reported.
  if (!parsed.error.empty() || options.mode == Mode::Help || options.mode == Mode::Version) {
    return parsed;
  }

  const unsigned mode = options.mode == Mode::Identify ? kIdentifying : kConverting;
  for (const auto& [spec, typed] : given) {
    // A row for both modes has both bits and passes either way. Of the identifying options only
    // --hash leaves the mode alone, so it is the one that can reach the second message, when
    // nothing else chose identification.
    if ((spec->modes & mode) != 0) continue;
    parsed.error = mode == kIdentifying
                       ? "option '" + typed + "' does not apply with '" + state.modeOption +
                             "': identification converts nothing"
                       : "option '" + typed + "' applies only with --identify";
    return parsed;
  }
  const bool fromStdin =
      std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end();
  // The size test also refuses '-' given twice, as standard input can be read only once.
  if (fromStdin && (options.inputs.size() > 1 || !options.filesFrom.empty() || options.beside)) {
    parsed.error =
        "'-' reads one document from standard input; it takes no other input and no --beside";
    return parsed;
  }
  if (options.nullSeparated && options.filesFrom.empty()) {
    parsed.error = "-0 (--null) applies only with --files-from";
    return parsed;
  }
  if (state.reportFormatGiven && options.report.empty()) {
    parsed.error = "--report-format applies only with --report";
    return parsed;
  }
  // Pairs that ask for opposite things.
  const std::tuple<bool, std::string_view, std::string_view> contrary[] = {
      {options.verbose && options.quiet, "--verbose", "--quiet"},
      {options.overwrite && options.skipExisting, "--overwrite", "--skip-existing"},
      {options.beside && !options.output.empty(), "--beside", "--output"},
      {options.json && options.csv, "--json", "--csv"},
  };
  // The flags were gathered over the whole scan, so the order of the two options does not matter.
  // The first pair that clashes is the one reported.
  for (const auto& [both, one, other] : contrary) {
    if (both) {
      parsed.error = std::string(one) + " and " + std::string(other) +
                     " ask for opposite things; give one of them";
      return parsed;
    }
  }

  const FormatSpec* fromProgram = args.empty() ? nullptr : FormatFromProgram(args[0]);
  const FormatSpec* fromOutput =
      options.output.empty() ? nullptr : FormatFromExtension(options.output);
  std::vector<Setting>& settings = options.settings;
  const auto to = std::find_if(settings.begin(), settings.end(),
                               [](const Setting& set) { return set.key == "format"; });
  const FormatSpec* explicitFormat = to != settings.end() ? FindFormat(to->value) : nullptr;
  // A format taken from the extension of -o does not count as given; one from -t or from the
  // program's name does.
  options.formatGiven = explicitFormat != nullptr || fromProgram != nullptr;
  // The order is the precedence: -t, then the extension of -o, then the program's name, then the
  // default. The last is the address of a reference and so not null, which means that a format is
  // set in any case.
  for (const FormatSpec* format : {explicitFormat, fromOutput, fromProgram, &DefaultFormat()}) {
    if (format != nullptr) {
      options.format = format;
      break;
    }
  }
  // The format now lives in options.format. Once it is erased here, SettingOf with "format" gives
  // the library's default and not the choice made.
  if (to != settings.end()) settings.erase(to);
  // Whether a setting suits the format can be told only now: in "--layout -t pdf" the format comes
  // after the option that depends on it.
  for (const Setting& set : settings) {
    parsed.error =
        RefuseFormat(*FindOptionKey(set.key), set.typed, set.value, options.format->name);
    if (!parsed.error.empty()) return parsed;
  }
  // Tested last, so a mistake in the options is reported ahead of a lack of inputs.
  if (options.inputs.empty() && options.filesFrom.empty()) parsed.error = "no input files";
  return parsed;
}

// Pairs an option's long name with the library's key, which may differ: "to" goes with "format",
// "pdf-standard" with "pdf_standard". The views point into string literals, so they stay valid for
// the whole run.
std::vector<std::pair<std::string_view, std::string_view>> ConversionOptionKeys() {
  std::vector<std::pair<std::string_view, std::string_view>> keys;
  for (const OptionSpec& spec : kOptions) {
    if (!spec.key.empty()) keys.emplace_back(spec.longName, spec.key);
  }
  return keys;
}

// Falls back on the library's default when the option was not given, and on an empty string for a
// key the library does not know.
std::string SettingOf(const Options& options, std::string_view key) {
  for (const Setting& set : options.settings) {
    if (set.key == key) return set.value;
  }
  const OptionKey* row = FindOptionKey(key);
  return row != nullptr ? std::string(row->defaultValue) : std::string();
}

// Reads digits and an optional unit in powers of 1024: "8M" gives 8 << 20 = 8388608. bytes is
// written only on success.
bool ParseSize(std::string_view text, std::uint64_t& bytes) {
  std::uint64_t number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end == text.data()) return false;
  std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  int shift = 0;
  if (!unit.empty()) {
    // Setting this bit turns an ASCII capital into its small letter, so K and k are the same unit.
    const char u = static_cast<char>(unit[0] | 0x20);
    shift = u == 'k' ? 10 : u == 'm' ? 20 : u == 'g' ? 30 : -1;
    unit.remove_prefix(1);
    // "8M", "8MB" and "8MiB" mean the same. A bare "8B" is refused, as its B is taken for the
    // unit's letter.
    if (unit == "iB" || unit == "B") unit = {};
    // An unknown unit must be turned away before the shifts below, since shifting by -1 is
    // undefined.
    if (shift < 0 || !unit.empty()) return false;
  }
  // Tests for overflow before it can happen: with G the largest number is 17179869183, and one
  // more would no longer fit in 64 bits.
  if (number > (UINT64_MAX >> shift)) return false;
  bytes = number << shift;
  return true;
}

std::string UsageText(std::string_view program) {
  std::string name = platform::ProgramName(std::string(program));
  if (name.empty()) name = "pfsconv";
  const std::string formats = ListFormats(false);
  constexpr std::size_t kHelpColumn = 24;
  std::string text = "Usage: " + name +
                     " [OPTIONS] FILE...\n"
                     "Convert PFS-family word-processor documents to today's formats.\n"
                     "\n";
  for (const OptionSpec& spec : kOptions) {
    // Without a short name six spaces take its place, so the long names line up.
    std::string left = spec.shortName != 0 ? std::string("  -") + spec.shortName + ", " : "      ";
    left += "--" + std::string(spec.longName);
    if (!spec.argument.empty()) {
      left += (spec.argument.front() == '[' ? "" : " ") + std::string(spec.argument);
    }
    // Pads to the help column but leaves at least one space: "--json-style STYLE" already fills 24
    // columns, so its help starts one further right.
    left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
    std::string help(spec.help);
    // Filled in before the wrapping, so that the list of formats is broken into lines with the
    // rest.
    if (auto at = help.find("{formats}"); at != std::string::npos) help.replace(at, 9, formats);
    // A line too long for 80 columns breaks at its last space that fits.
    constexpr std::size_t kHelpWidth = 80 - kHelpColumn;
    for (std::size_t start = 0; start < help.size();) {
      const std::size_t end = std::min(help.find('\n', start), help.size());
      if (end - start <= kHelpWidth) {
        start = end + 1;
        continue;
      }
      // The search begins at the character after the 56 that fit, so a space right there counts
      // and the line may be filled to its full width.
      const std::size_t space = help.rfind(' ', start + kHelpWidth);
      // Without a space to break at, the wrapping ends and the rest stays as it is; going on from
      // the same start would loop forever.
      if (space == std::string::npos || space <= start) break;
      help[space] = '\n';
      start = space + 1;
    }
    // Runs after the wrapping, so that the indent does not count towards the width. Each step
    // skips the 24 spaces just inserted and goes on to the next line end.
    for (std::size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += kHelpColumn) {
      help.insert(at + 1, kHelpColumn, ' ');
    }
    text += left + help + "\n";
  }
  return text +
         "\n"
         "Folders are walked recursively; files in them that are no PFS documents are\n"
         "skipped. Under -o DIR each folder keeps its tree, and outputs that are there\n"
         "already are not replaced. Exit status: 0 when every document converted (or,\n"
         "with --identify, was recognised), 1 when any failed, 2 for wrong usage, 3 when\n"
         "all converted but some with warnings of damage.\n";
}

}  // namespace pfsconv
