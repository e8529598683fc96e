// The writers of the output formats, a row for each name.
#include "formats/format_table.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "formats/document_writer.h"
#include "formats/sinks.h"
#include "formats/trace_writer.h"
#include "formats/writer.h"

namespace pfsconv {
namespace {

template <std::unique_ptr<Sink> (*MakeSink)(const SinkSettings&)>
std::unique_ptr<Writer> Document(const WriterSettings& settings) {
  return MakeDocumentWriter(settings, MakeSink);
}

// Text is a paragraph a line for indexing, or laid out as it was printed.
std::unique_ptr<Writer> Text(const WriterSettings& settings) {
  return MakeDocumentWriter(settings, settings.look.textLayout ? MakeLayoutTextSink : MakeTextSink);
}

// PDF is PDF/A-2u unless plain PDF is asked for.
std::unique_ptr<Writer> Pdf(const WriterSettings& settings) {
  return MakeDocumentWriter(settings, settings.look.plainPdf ? MakePlainPdfSink : MakePdfSink);
}

struct WriterRow {
  std::string_view name;
  std::unique_ptr<Writer> (*make)(const WriterSettings& settings);
};

constexpr WriterRow kWriters[] = {
    {"text", Text},
    {"odt", Document<MakeOdtSink>},
    {"fodt", Document<MakeFodtSink>},
    {"html", Document<MakeHtmlSink>},
    {"epub", Document<MakeEpubSink>},
    {"docx", Document<MakeDocxSink>},
    {"pdf", Pdf},
    {"raw", Document<MakeRawSink>},
    {"trace", MakeTraceFormat},
};

// A format without a writer, or a writer of no format, does not build.
constexpr bool EveryFormatHasItsWriter() {
  if (std::size(kWriters) != std::size(kFormats)) return false;
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    if (kWriters[i].name != kFormats[i].name) return false;
  }
  return true;
}
static_assert(EveryFormatHasItsWriter(), "kWriters has a row for each of kFormats, in its order");

}  // namespace

std::unique_ptr<Writer> MakeWriter(const FormatSpec& format, const WriterSettings& settings) {
  for (const WriterRow& row : kWriters) {
    if (row.name == format.name) return row.make(settings);
  }
  throw std::invalid_argument("no output format " + std::string(format.name));
}

}  // namespace pfsconv
