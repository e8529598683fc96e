// The sink of each document format, for the format table.
#pragma once

#include <memory>

#include "formats/sink.h"
#include "formats/typeface.h"

namespace pfsconv {

std::unique_ptr<Sink> MakeTextSink(const Typeface& face);
// Text laid out as printed, for --layout.
std::unique_ptr<Sink> MakeLayoutTextSink(const Typeface& face);
std::unique_ptr<Sink> MakeOdtSink(const Typeface& face);
std::unique_ptr<Sink> MakeFodtSink(const Typeface& face);
std::unique_ptr<Sink> MakeHtmlSink(const Typeface& face);
std::unique_ptr<Sink> MakeEpubSink(const Typeface& face);
std::unique_ptr<Sink> MakeDocxSink(const Typeface& face);
std::unique_ptr<Sink> MakeRawSink(const Typeface& face);
// The printed page as PDF/A-2u, or as plain PDF.
std::unique_ptr<Sink> MakePdfSink(const Typeface& face);
std::unique_ptr<Sink> MakePlainPdfSink(const Typeface& face);

}  // namespace pfsconv
