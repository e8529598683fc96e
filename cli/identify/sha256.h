// SHA-256 of a file, for the identification records and the conversion report.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pfsconv {

// Lower-case hex digest of the file at `path`; nullopt with the reason in
// `error` when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path, std::string& error);

// Of bytes in memory.
std::string Sha256(std::string_view bytes);

}  // namespace pfsconv
