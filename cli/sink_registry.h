// The sink of each format, for MakeSink.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "sink.h"

namespace pfsconv {

std::unique_ptr<Sink> MakeTextSink();
std::unique_ptr<Sink> MakeOdtSink();
std::unique_ptr<Sink> MakeFodtSink();
std::unique_ptr<Sink> MakeHtmlSink();
std::unique_ptr<Sink> MakeEpubSink();
std::unique_ptr<Sink> MakeRawSink();

// Writes bytes to out; false with a message when the stream fails.
bool WriteAll(std::ostream& out, std::string_view bytes, std::string& error);

}  // namespace pfsconv
