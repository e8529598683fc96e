// One file of --identify: what the filter finds reading it through.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "identify/report.h"

namespace pfsconv {

// The filter reads the document through, so that damage is found; `hash`
// (or null) adds that digest of the file.
IdentifyReport IdentifyFile(const std::string& path, const HashChoice* hash);
// The same for a document in memory; `name` stands for its path in the
// record, which has no modification time.
IdentifyReport IdentifyBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                             const HashChoice* hash);

}  // namespace pfsconv
