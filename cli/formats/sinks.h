// The sink of each document format, for the format table.
#pragma once

#include <memory>

#include "formats/sink.h"

namespace pfsconv {

std::unique_ptr<Sink> MakeTextSink();
std::unique_ptr<Sink> MakeOdtSink();
std::unique_ptr<Sink> MakeFodtSink();
std::unique_ptr<Sink> MakeHtmlSink();
std::unique_ptr<Sink> MakeEpubSink();
std::unique_ptr<Sink> MakeRawSink();

}  // namespace pfsconv
