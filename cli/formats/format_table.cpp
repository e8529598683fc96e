// The table of output formats.
#include "formats/format_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "formats/document_writer.h"
#include "formats/sinks.h"
#include "formats/trace_writer.h"
#include "formats/writer.h"

namespace pfsconv {
namespace {

template <std::unique_ptr<Sink> (*MakeSink)(const Typeface&)>
std::unique_ptr<Writer> Document(const WriterSettings& settings) {
  return MakeDocumentWriter(settings, MakeSink);
}

// Text is a paragraph a line for indexing, or laid out as it was printed.
std::unique_ptr<Writer> Text(const WriterSettings& settings) {
  return MakeDocumentWriter(settings, settings.look.textLayout ? MakeLayoutTextSink : MakeTextSink);
}

constexpr FormatSpec kFormats[] = {
    {"text", ".txt", false, Text},
    {"odt", ".odt", true, Document<MakeOdtSink>},
    {"fodt", ".fodt", false, Document<MakeFodtSink>},
    {"html", ".html", false, Document<MakeHtmlSink>},
    {"epub", ".epub", true, Document<MakeEpubSink>},
    {"raw", ".raw", false, Document<MakeRawSink>},
    {"trace", ".trace", false, MakeTraceFormat},
};

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::span<const FormatSpec> Formats() { return kFormats; }

const FormatSpec& DefaultFormat() { return kFormats[0]; }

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
  if (extension.size() < 2) return nullptr;
  return FindFormat(std::string_view(extension).substr(1));
}

std::string ListFormats(bool extensions) {
  std::string list;
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    list += i == 0 ? "" : i + 1 == std::size(kFormats) ? " or " : ", ";
    list += extensions ? kFormats[i].extension : kFormats[i].name;
    if (i == 0 && !extensions) list += " (default)";
  }
  return list;
}

}  // namespace pfsconv
