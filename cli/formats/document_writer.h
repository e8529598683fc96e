// The formats that take the document: the filter's calls build the document
// model, which is played into the format's sink at the end.
#pragma once

#include <memory>

#include "formats/sink.h"
#include "formats/typeface.h"
#include "formats/writer.h"

namespace pfsconv {

std::unique_ptr<Writer> MakeDocumentWriter(const WriterSettings& settings,
                                           std::unique_ptr<Sink> (*makeSink)(const Typeface&));

}  // namespace pfsconv
