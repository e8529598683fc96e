// The sink of each document format, for the format table.
#pragma once

#include <memory>

#include "formats/sink.h"
#include "formats/typeface.h"

namespace pfsconv {

// What every sink is made with.
struct SinkSettings {
  const Typeface& face;
  // Whether a package's large member may be deflated on a thread of its own:
  // the library starts no thread unless its caller allows one.
  bool threads = false;
};

std::unique_ptr<Sink> MakeTextSink(const SinkSettings& settings);
// Text laid out as printed, for --layout.
std::unique_ptr<Sink> MakeLayoutTextSink(const SinkSettings& settings);
std::unique_ptr<Sink> MakeOdtSink(const SinkSettings& settings);
std::unique_ptr<Sink> MakeFodtSink(const SinkSettings& settings);
std::unique_ptr<Sink> MakeHtmlSink(const SinkSettings& settings);
std::unique_ptr<Sink> MakeEpubSink(const SinkSettings& settings);
std::unique_ptr<Sink> MakeDocxSink(const SinkSettings& settings);
std::unique_ptr<Sink> MakeRawSink(const SinkSettings& settings);
// The printed page as PDF/A-2u, or as plain PDF.
std::unique_ptr<Sink> MakePdfSink(const SinkSettings& settings);
std::unique_ptr<Sink> MakePlainPdfSink(const SinkSettings& settings);

}  // namespace pfsconv
