// One identification or conversion of the library: a file or bytes in, the
// output in memory or at a path, and every failure as a status and message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/format_names.h"
#include "base/look.h"
#include "host/stop_check.h"
#include "identify/report.h"
#include "model/code_page.h"
#include "pfsconv.h"

namespace pfsconv {

struct OptionKey;

// The library's options; a conversion only reads them.
struct ApiOptions {
  const FormatSpec* format = &DefaultFormat();
  // Null: CP437, loaded when needed; set: the code page the caller chose,
  // which a file name that is not UTF-8 is decoded through too.
  std::shared_ptr<const CodePage> codePage;
  bool commands = false;
  std::optional<std::string> title;  // UTF-8
  Look look;
  std::string date;      // the document date; empty: the file's modification time
  std::string origin;    // where the input came from, for the description; empty: none
  bool threads = false;  // a package's large member may be deflated on a thread of its own
  // Each key set, with its value as given, for the checks against the format.
  std::vector<std::pair<const OptionKey*, std::string>> given;
};

// A file by its path, or bytes that `path` stands for in messages.
struct ApiInput {
  std::string path;
  std::optional<std::span<const std::uint8_t>> bytes;
  // The input in messages and the default title (UTF-8); empty: path.
  std::string name = {};
  const std::string& shown() const { return name.empty() ? path : name; }
};

// Where a conversion's output goes and what else it is given.
struct ApiTarget {
  std::string path;           // empty: into the result, or to `fd`
  int fd = -1;                // written straight, and left open
  std::string name = {};      // the output in messages; empty: the path, or "the output"
  StopCheck stopped = {};     // asked between reads and paragraphs
  std::uint64_t maxSize = 0;  // bytes of an input file; 0: no limit
};

struct ApiResult {
  pfsconv_status status = PFSCONV_OK;
  std::string message;                // the failure, or the warning
  std::string data;                   // the output, or the identification's JSON
  std::vector<std::string> warnings;  // damage found, as the converter reports it
  std::optional<IdentifyReport> report;
  // What a conversion opened the document as: type id (0: none) and name.
  std::int16_t typeId = 0;
  std::string typeName;
};

// Sets one option by its name; false with a status and message when the key
// or the value is refused.
bool SetOption(ApiOptions& options, const std::string& key, const std::string& value,
               pfsconv_status& status, std::string& error);

// `hash` (or null) adds that digest of the file or bytes to the record.
ApiResult Identify(const ApiInput& input, const HashChoice* hash);
// The filter reads the input with the format's writer taking its calls and
// the output open, then the writer finishes it; every failure is a status.
ApiResult Convert(const ApiInput& input, const ApiTarget& target, const ApiOptions& options);

}  // namespace pfsconv
