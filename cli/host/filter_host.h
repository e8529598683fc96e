// The host side of the filter: opens a document, drives the filter through
// the routine table that VwGetRtns fills and hands every output call on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/filter_output.h"
#include "host/stop_check.h"
#include "identify/signature.h"
#include "pfsfilter.h"

namespace pfsconv {

enum class HostStatus {
  Converted,   // the filter reached the end of the document
  Incomplete,  // the filter stopped making progress before the end
  CannotOpen,
  NotPfs,
  IoError,
  Stopped,   // the caller asked for a stop between two reads
  TooLarge,  // the file is larger than the settings allow; nothing was read
  // Standard input, too long to keep in memory, could not be copied into the
  // scratch folder; the detail names the folder and the reason.
  ScratchFailed,
};

struct HostResult {
  HostStatus status = HostStatus::CannotOpen;
  std::string detail;  // the system's reason, or why the document was refused
  std::uint64_t size = 0;
  std::string modified;  // the file's modification time, UTC; empty when unknown
  Signature signature;   // what the identification bytes say
  FileIdInfo info{};
  std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> saveBlock{};  // as the open left it
  unsigned reads = 0;
  // Damage found on the way: the file ends early, a header length points
  // past it. The output is kept; the user is told.
  std::vector<std::string> warnings;
};

// The largest file the filter reads: HostFile's seeks and tells are 32 bits,
// so past this a tell would wrap and the filter read the start again.
constexpr std::uint64_t kLargestInput = 0xffffffffu;

struct HostSettings {
  // Answer 1 at every paragraph break, so each VwStreamRead returns after one
  // paragraph, as a viewer that paints as it goes would ask.
  bool stopAtParagraphs = true;
  // Open and read the settings only: no VwStreamRead.
  bool openOnly = false;
  // The entry points to drive; null: the ones VwGetRtns gives.
  const FilterRoutineTable* routines = nullptr;
  // The document's date, "2001-02-03T04:05:06Z", in place of the file's
  // modification time; empty: that time, and none for bytes in memory.
  std::string date;
  // Asked between reads, so at each paragraph break: true abandons the document.
  StopCheck stopped = {};
  // Bytes a file or standard input may have; 0: no limit but kLargestInput.
  // Standard input is copied no further than a byte past it, so a larger one
  // fills no disk.
  std::uint64_t maxSize = 0;
};

// A document opened once and read through the filter from its start as
// often as asked: a writer whose spool failed reads it a second time. A file
// is opened, its size checked and its identification bytes read at once;
// what failed there is the answer of every Read.
class FilterInput {
 public:
  FilterInput(const std::string& path, const HostSettings& settings);
  // Bytes in memory, which stay put while the input is read.
  FilterInput(std::span<const std::uint8_t> bytes, const HostSettings& settings);
  FilterInput(const FilterInput&) = delete;
  FilterInput& operator=(const FilterInput&) = delete;
  ~FilterInput();

  // `output` may be null with openOnly.
  HostResult Read(FilterOutput* output);

 private:
  struct Opened;
  std::unique_ptr<Opened> opened_;
};

// Runs one document through the filter once; `output` may be null with openOnly.
HostResult RunFilter(const std::string& path, FilterOutput* output, const HostSettings& settings);
// The same over a document in memory, which stays put until the call returns.
HostResult RunFilter(std::span<const std::uint8_t> bytes, FilterOutput* output,
                     const HostSettings& settings);

// What the filter says of itself through VwGetInfo.
struct FilterBuild {
  std::string date;  // "Dec 23 2026"
  std::string time;  // "11:49:02"
  unsigned typeCount = 0;
};
FilterBuild FilterBuildInfo();

// The filter's FileIdInfo type name, without trusting its terminator.
std::string TypeName(const FileIdInfo& info);

}  // namespace pfsconv
