// What a host does with the filter's output calls: one method per routine.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "pfsfilter.h"

namespace pfsconv {

// Receives the filter's output calls in the order the filter makes them.
class FilterOutput {
 public:
  virtual ~FilterOutput() = default;
  virtual void Char(std::int32_t /*ch*/) {}
  // A run of OutChar calls in a row, each a byte: as many calls of Char
  // unless the output takes them faster together.
  virtual void Chars(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t ch : bytes) Char(ch);
  }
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
  // The margins in force at a break (twips), which the host reads from the
  // filter's saved state just before it: a record in the text of layouts 4
  // and 5 changes them without a call, and the filter reports them only at
  // its next read, after the paragraph that holds the record.
  virtual void MarginsAtBreak(std::int32_t /*left*/, std::int32_t /*right*/) {}
  virtual void Region(std::int32_t /*region*/, std::int32_t /*three*/) {}
  // `answer` is what the host returns to the filter.
  virtual void Break(std::int32_t /*kind*/, std::int32_t /*zero*/, std::int32_t /*answer*/) {}
  virtual void SectionKind(std::int32_t /*kind*/) {}
  virtual void Spacing(std::int32_t /*one*/, std::int32_t /*spacing*/, std::int32_t /*zero1*/,
                       std::int32_t /*zero2*/) {}
  // The host's own steps (open, each read), for the trace.
  virtual void HostStep(std::string_view /*text*/) {}
  // Once the filter has opened the document: its layout (1 to 6), the
  // generation of a layout-6 document (2 or 3, else 0), its type name and
  // the file's modification time (ISO 8601 in UTC, empty when unknown).
  virtual void Opened(int /*layout*/, int /*generation*/, std::string_view /*typeName*/,
                      std::string_view /*modified*/) {}
};

// Runs the filter over the document once more, from its start, into the
// calls given; false with the reason when that read fails.
using ReadAgain = std::function<bool(FilterOutput& calls, std::string& error)>;

}  // namespace pfsconv
