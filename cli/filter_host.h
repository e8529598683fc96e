// The host side of the filter: opens a document, drives the filter through
// the routine table that VwGetRtns fills and hands every output call on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "identify.h"
#include "pfsfilter.h"

namespace pfsconv {

// Receives the filter's output calls in the order the filter makes them.
class FilterOutput {
 public:
  virtual ~FilterOutput() = default;
  virtual void Char(std::int32_t /*ch*/) {}
  virtual void CharKind(std::int32_t /*ch*/, std::int32_t /*kind*/) {}
  virtual void Mark(std::int32_t /*code*/, std::int32_t /*zero*/) {}
  virtual void Attr(std::int32_t /*attribute*/, std::int32_t /*state*/) {}
  virtual void Height(std::int32_t /*height*/) {}
  virtual void Align(std::int32_t /*alignment*/) {}
  virtual void Indents(std::int32_t /*left*/, std::int32_t /*second*/, std::int32_t /*first*/) {}
  virtual void TabsBegin() {}
  virtual void TabsEnd() {}
  virtual void Tab(const TabStopRecord& /*stop*/) {}
  virtual void Margins(std::int32_t /*left*/, std::int32_t /*right*/) {}
  virtual void Region(std::int32_t /*region*/, std::int32_t /*three*/) {}
  // `answer` is what the host returns to the filter.
  virtual void Break(std::int32_t /*kind*/, std::int32_t /*zero*/, std::int32_t /*answer*/) {}
  virtual void SectionKind(std::int32_t /*kind*/) {}
  virtual void Spacing(std::int32_t /*one*/, std::int32_t /*spacing*/, std::int32_t /*zero1*/,
                       std::int32_t /*zero2*/) {}
  // The host's own steps (open, each read), for the trace.
  virtual void HostStep(std::string_view /*text*/) {}
};

enum class HostStatus {
  Converted,   // the filter reached the end of the document
  Incomplete,  // the filter stopped making progress before the end
  CannotOpen,
  NotPfs,
  IoError,
};

struct HostResult {
  HostStatus status = HostStatus::CannotOpen;
  std::string detail;  // the system's reason, or why the document was refused
  std::uint64_t size = 0;
  Signature signature;  // what the identification bytes say
  FileIdInfo info{};
  std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> saveBlock{};  // as the open left it
  unsigned reads = 0;
};

struct HostSettings {
  // Answer 1 at every paragraph break, so each VwStreamRead returns after one
  // paragraph, as a viewer that paints as it goes would ask.
  bool stopAtParagraphs = true;
  // Open and read the settings only: no VwStreamRead.
  bool openOnly = false;
  // The entry points to drive; null: the ones VwGetRtns gives.
  const FilterRoutineTable* routines = nullptr;
};

// Runs one document through the filter; `output` may be null with openOnly.
HostResult RunFilter(const std::string& path, FilterOutput* output, const HostSettings& settings);

// The filter's FileIdInfo type name, without trusting its terminator.
std::string TypeName(const FileIdInfo& info);

}  // namespace pfsconv
