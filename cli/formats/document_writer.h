// The formats that take the document: one pass of the filter's calls plays
// it into the format's sink, through the spool for a format that must know
// the whole document first.
#pragma once

#include <memory>

#include "formats/sink.h"
#include "formats/sinks.h"
#include "formats/typeface.h"
#include "formats/writer.h"

namespace pfsconv {

std::unique_ptr<Writer> MakeDocumentWriter(const WriterSettings& settings,
                                           std::unique_ptr<Sink> (*makeSink)(const SinkSettings&));

}  // namespace pfsconv
