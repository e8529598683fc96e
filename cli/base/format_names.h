// The output formats by name, one row each: what the options, --help and the
// output names know of a format, without its writer (formats/format_table.h
// gives each row's writer), so that the command line links none of them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pfsconv {

struct FormatSpec {
  std::string_view name;       // for -t
  std::string_view extension;  // of the output files, with its dot
  bool binary;                 // a zip package or PDF, never written to a terminal
  // The build makes the program pfs2NAME, which writes it (cli/CMakeLists.txt
  // reads these rows).
  bool alias;
};

// In the order --help lists them; the first is the default. The trace, a
// developer's view of the filter's calls, has no program of its own.
inline constexpr FormatSpec kFormats[] = {
    {"text", ".txt", false, true},     {"odt", ".odt", true, true},
    {"fodt", ".fodt", false, true},    {"html", ".html", false, true},
    {"epub", ".epub", true, true},     {"docx", ".docx", true, true},
    {"pdf", ".pdf", true, true},       {"raw", ".raw", false, true},
    {"trace", ".trace", false, false},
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
