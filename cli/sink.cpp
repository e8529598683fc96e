/*
 * Maps a format to a newly made sink and holds the write step that a sink's finish can end in.
 */
#include "sink.h"

#include "sink_registry.h"

namespace pfsconv {

std::unique_ptr<Sink> MakeSink(Format format) {
  switch (format) {
    case Format::Text:
      return MakeTextSink();
    case Format::Odt:
      return MakeOdtSink();
    case Format::Fodt:
      return MakeFodtSink();
    case Format::Html:
      return MakeHtmlSink();
    case Format::Epub:
      return MakeEpubSink();
    case Format::Raw:
      return MakeRawSink();
    case Format::Trace:
      break;
  }
  // Reached for Trace or a value outside the enum, so callers must check for null.
  return nullptr;
}

bool WriteAll(std::ostream& out, std::string_view bytes, std::string& error) {
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushed before the test, so that an error on bytes still buffered shows here, not after
  // success was reported.
  out.flush();
  if (!out) {
    error = "write failed";
    return false;
  }
  return true;
}

}  // namespace pfsconv
