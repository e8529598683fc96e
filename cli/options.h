// Command-line options of pfsconv and the names and extensions of its formats.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sink.h"

namespace pfsconv {

enum class Mode { Convert, Identify, Help, Version };

struct Options {
  Mode mode = Mode::Convert;
  Format format = Format::Text;
  std::string output;  // -o: a file, or a directory for several inputs
  std::string encoding = "CP437";
  bool commands = false;  // keep command text and the spaces of blank lines
  bool json = false;      // --identify as one JSON object a line
  bool quiet = false;     // no summary or progress bar
  unsigned jobs = 0;      // 0: one per core
  std::vector<std::string> inputs;
  std::vector<std::string> filesFrom;  // --files-from lists, "-" for standard input
};

struct ParsedArguments {
  Options options;
  std::string error;  // set on wrong usage
};

// The program name picks the default format: pfs2text, pfs2html, pfs2odt, pfs2raw.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

std::optional<Format> FormatFromName(std::string_view name);
std::optional<Format> FormatFromExtension(std::string_view path);
std::string_view FormatName(Format format);
std::string_view FormatExtension(Format format);
// Formats that are zip packages and must not be written to a terminal.
bool IsBinaryFormat(Format format);

std::string UsageText(std::string_view program);

}  // namespace pfsconv
