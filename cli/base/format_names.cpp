// Finding and listing the output formats by name.
#include "base/format_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace pfsconv {
namespace {

// Looks formats up in kFormats by lowercased name or file extension, and lists them for messages.
// The cast to unsigned char matters because std::tolower is undefined for negative values.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

const FormatSpec* FindFormat(std::string_view name) {
  std::string lower = Lower(name);
  if (lower == "txt") lower = "text";
  if (lower == "htm") lower = "html";
  for (const FormatSpec& format : kFormats) {
    if (format.name == lower) return &format;
  }
  return nullptr;
}

const FormatSpec* FormatFromExtension(std::string_view path) {
  std::string extension = Lower(std::filesystem::path(path).extension().string());
  // Covers a path with no extension and one ending in a bare dot, and guarantees a character after
  // the dot. "out.HTM" goes on as "htm" and finds html.
  if (extension.size() < 2) return nullptr;
  return FindFormat(std::string_view(extension).substr(1));
}

std::string ListFormats(bool extensions) {
  std::string list;
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    list += i == 0 ? "" : i + 1 == std::size(kFormats) ? " or " : ", ";
    list += extensions ? kFormats[i].extension : kFormats[i].name;
    // Marks the first row, the one DefaultFormat returns.
    if (i == 0 && !extensions) list += " (default)";
  }
  return list;
}

}  // namespace pfsconv
