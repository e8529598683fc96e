// What --identify says about one file, and the forms it says it in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "identify/hex_digest.h"
#include "identify/signature.h"

namespace pfsconv {

struct IdentifyReport {
  std::string path;
  std::uint64_t size = 0;
  bool sizeKnown = true;  // false when the file could not even be looked at
  std::string modified;   // "2001-02-03T04:05:06Z"; empty when unknown
  // With --hash, the file's digest of the kind asked for; its name is the
  // record's key (null when not asked or not read), "sha256" when none was.
  DigestKind hashKind = DigestKind::Sha256;
  std::string digest;
  bool recognised = false;
  std::string typeName;
  Signature signature;
  int leftMargin = 0;  // 0-based columns, a tenth of an inch each
  int rightMargin = 0;
  int tabCount = 0;
  int headerLines = 0;
  int footerLines = 0;
  std::vector<std::string> warnings;  // damage found while reading it through
  bool readable = true;
  std::string error;  // why it could not be read, or why the filter disagrees
  // A member of a container: the file on disk that holds it, its path
  // inside, and whether it is a deleted file that a disk image still held.
  std::string container;
  std::string containerKind;  // as its library names it: "zip archive", "FAT12 file system"
  std::string member;
  bool deleted = false;
  // The folder or container named on the command line whose walk found it;
  // empty for a file named itself.
  std::string walkedFrom;
};

// "FILE: TYPE NAME (layout N[, generation G])" or "FILE: not a PFS document".
std::string IdentifyLine(const IdentifyReport& report);
// One JSON object with the same keys for every file, null where one does not apply.
std::string IdentifyJson(const IdentifyReport& report);
// The CSV columns, and one row: the JSON's keys, in its order, with values
// flattened; `hash` (or null) adds the digest's column.
std::string IdentifyCsvHeader(const HashChoice* hash);
std::string IdentifyCsv(const IdentifyReport& report, const HashChoice* hash);

// Warnings as one text, "; " between them.
std::string JoinWarnings(const std::vector<std::string>& warnings);
// A CSV field, quoted when it must be.
std::string CsvField(const std::string& text);
// Seconds since the epoch as "2001-02-03T04:05:06Z".
std::string UtcTime(std::int64_t seconds);

}  // namespace pfsconv
