// One identification or conversion of the library: a file or bytes in, the
// output in memory or at a path, and every failure as a status and message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/format_table.h"
#include "formats/look.h"
#include "identify/report.h"
#include "model/code_page.h"
#include "pfsconv.h"

namespace pfsconv {

// The library's options; a conversion only reads them.
struct ApiOptions {
  const FormatSpec* format = &DefaultFormat();
  std::shared_ptr<const CodePage> codePage;  // null: CP437, loaded when needed
  bool commands = false;
  std::optional<std::string> title;
  Look look;
  std::string date;  // the document date; empty: the file's modification time
};

// A file by its path, or bytes that `name` stands for in messages.
struct ApiInput {
  std::string path;
  std::optional<std::span<const std::uint8_t>> bytes;
};

struct ApiResult {
  pfsconv_status status = PFSCONV_OK;
  std::string message;                // the failure, or the warning
  std::string data;                   // the output, or the identification's JSON
  std::vector<std::string> warnings;  // damage found, as the converter reports it
  std::optional<IdentifyReport> report;
};

// Sets one option by its name; false with a status and message when the key
// or the value is refused.
bool SetOption(ApiOptions& options, const std::string& key, const std::string& value,
               pfsconv_status& status, std::string& error);

// `hash` adds the SHA-256 of the file or bytes to the record.
ApiResult Identify(const ApiInput& input, bool hash);
// `outputPath` empty: the output stays in the result.
ApiResult Convert(const ApiInput& input, const std::string& outputPath, const ApiOptions& options);

}  // namespace pfsconv
