// The output formats, one row each: what the options, --help and the
// conversion know of a format is in its row.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pfsconv {

class Writer;
struct WriterSettings;

struct FormatSpec {
  std::string_view name;       // for -t, and the program alias pfs2NAME
  std::string_view extension;  // of the output files, with its dot
  bool binary;                 // a zip package, never written to a terminal
  std::unique_ptr<Writer> (*make)(const WriterSettings& settings);
};

// In the order --help lists them; the first is the default.
std::span<const FormatSpec> Formats();
const FormatSpec& DefaultFormat();

// By name, ignoring case; "txt" and "htm" name text and html too.
const FormatSpec* FindFormat(std::string_view name);
// By the extension of a path, ignoring case.
const FormatSpec* FormatFromExtension(std::string_view path);

// "text (default), odt, ... or trace"; with `extensions`, ".txt, .odt, ... or .trace".
std::string ListFormats(bool extensions);

}  // namespace pfsconv
