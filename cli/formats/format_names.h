// The output formats by name, one row each: what the options, --help and the
// output names know of a format, without its writer (formats/format_table.h
// gives each row's writer), so that the command line links none of them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pfsconv {

struct FormatSpec {
  std::string_view name;       // for -t, and the program alias pfs2NAME
  std::string_view extension;  // of the output files, with its dot
  bool binary;                 // a zip package or PDF, never written to a terminal
};

// In the order --help lists them; the first is the default.
inline constexpr FormatSpec kFormats[] = {
    {"text", ".txt", false},  {"odt", ".odt", true},   {"fodt", ".fodt", false},
    {"html", ".html", false}, {"epub", ".epub", true}, {"docx", ".docx", true},
    {"pdf", ".pdf", true},    {"raw", ".raw", false},  {"trace", ".trace", false},
};

inline std::span<const FormatSpec> Formats() { return kFormats; }
inline const FormatSpec& DefaultFormat() { return kFormats[0]; }

// By name, ignoring case; "txt" and "htm" name text and html too.
const FormatSpec* FindFormat(std::string_view name);
// By the extension of a path, ignoring case.
const FormatSpec* FormatFromExtension(std::string_view path);

// "text (default), odt, ... or trace"; with `extensions`, ".txt, .odt, ... or .trace".
std::string ListFormats(bool extensions);

}  // namespace pfsconv
