// Command-line options of pfsconv and its --help text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format_names.h"
#include "identify/hex_digest.h"

namespace pfsconv {

enum class Mode { Convert, Identify, Help, Version };

// Whose shape the --identify JSON or CSV takes: our own, siegfried's
// (sf -json, sf -csv) or DROID's CSV export.
enum class RecordStyle { Own, Sf, Droid };

// Larger inputs are refused unless --max-size says otherwise: more than five
// full floppies, far above any document of these word processors, and a
// bound on what a file that is no such document can cost.
inline constexpr std::uint64_t kDefaultMaxSize = 8 << 20;

struct Setting {
  std::string key;
  std::string value;
  std::string typed;  // the option as the user wrote it: "--paper", "-e"
};

struct Options {
  Mode mode = Mode::Convert;
  const FormatSpec* format = &DefaultFormat();
  std::string output;  // -o: a file, "-" for standard output, or a directory
  // The conversion options given but -t, which `format` holds: by the
  // library's key, the text as typed ("paper", "a4"; a flag "1"), the last
  // of a key alone.
  std::vector<Setting> settings;
  bool csv = false;                      // --identify as CSV, a row a file
  bool json = false;                     // --identify as one JSON object a line
  RecordStyle style = RecordStyle::Own;  // --json-style, --csv-style
  bool quiet = false;                    // errors only: no summary, progress bar or warnings
  bool verbose = false;                  // a line for every file as it is done
  bool beside = false;                   // several outputs beside their inputs, without -o DIR
  bool overwrite = false;                // replace outputs that are there already
  bool skipExisting = false;             // leave them, and their inputs, alone
  bool strict = false;                   // files found in a folder that are no documents fail
  bool deleted = false;                  // convert the deleted documents a disk image still holds
  std::string report;      // --report: a record of each conversion, "-" standard output
  bool reportCsv = false;  // --report-format csv, not JSON Lines
  unsigned jobs = 0;       // 0: one per core
  std::uint64_t maxSize = kDefaultMaxSize;  // bytes of an input; 0: no limit
  const HashChoice* hash = nullptr;         // --identify with each file's digest
  std::vector<std::string> inputs;          // "-": standard input
  std::vector<std::string> filesFrom;       // --files-from lists, "-" for standard input
  bool nullSeparated = false;               // -0: the lists' names end in NUL, not a line end
  bool formatGiven = false;                 // by -t or the program's name, not -o's extension
};

struct ParsedArguments {
  Options options;
  std::string error;  // set on wrong usage
};

// The program name picks the default format: pfs2NAME, NAME any format's
// (the build makes those that the format table's rows ask for).
ParsedArguments ParseArguments(const std::vector<std::string>& args);

std::string UsageText(std::string_view program);

// The command line's conversion options: each long name ("paper", "to")
// with the library's key it sets.
std::vector<std::pair<std::string_view, std::string_view>> ConversionOptionKeys();

// The value of the conversion option `key` given, or its default.
std::string SettingOf(const Options& options, std::string_view key);

// A size such as 8388608, 8M, 512K or 1G (binary multiples); false when
// `text` is none.
bool ParseSize(std::string_view text, std::uint64_t& bytes);

}  // namespace pfsconv
