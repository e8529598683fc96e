// The formats that take the document: a first pass of the filter's calls
// surveys it, the second plays it into the format's sink as it comes.
#pragma once

#include <memory>

#include "formats/sink.h"
#include "formats/typeface.h"
#include "formats/writer.h"

namespace pfsconv {

std::unique_ptr<Writer> MakeDocumentWriter(const WriterSettings& settings,
                                           std::unique_ptr<Sink> (*makeSink)(const Typeface&));

}  // namespace pfsconv
