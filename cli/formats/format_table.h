// The writer of each output format of base/format_names.h.
#pragma once

#include <memory>

#include "base/format_names.h"

namespace pfsconv {

class Writer;
struct WriterSettings;

// A new writer of `format`, a row of Formats().
std::unique_ptr<Writer> MakeWriter(const FormatSpec& format, const WriterSettings& settings);

}  // namespace pfsconv
