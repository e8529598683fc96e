// The trace format: every call of the filter on one line, as it comes, with
// its arguments in decimal:
//
//   OutChar 65
//   OutCharKind 32 kind=7
//   OutMark code=4 zero=0
//   OutAttr attr=2 state=1
//   OutHeight 24
//   OutAlign 1
//   OutIndents left=576 second=0 first=576
//   OutTabsBegin
//   OutTab kind=1 char=0 third=0 pos=720
//   OutTabsEnd
//   OutMargins left=1296 right=9936
//   OutRegion region=1 three=3
//   OutBreak kind=1 zero=0 -> 1        (" -> N": the host's answer, when not 0)
//   OutSectionKind 0
//   OutSpacing one=1 spacing=240 zero1=0 zero2=0
//
// Lines that begin with "# " are the host's own steps: VwStreamOpen with the
// type id, its result and the type name, then each VwStreamRead. Nothing in
// the trace depends on time or place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

#include "formats/writer.h"
#include "host/filter_output.h"

namespace pfsconv {

class TraceWriter : public FilterOutput {
 public:
  explicit TraceWriter(std::ostream& out);
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void Char(std::int32_t ch) override;
  void CharKind(std::int32_t ch, std::int32_t kind) override;
  void Mark(std::int32_t code, std::int32_t zero) override;
  void Attr(std::int32_t attribute, std::int32_t state) override;
  void Height(std::int32_t height) override;
  void Align(std::int32_t alignment) override;
  void Indents(std::int32_t left, std::int32_t second, std::int32_t first) override;
  void TabsBegin() override;
  void TabsEnd() override;
  void Tab(const TabStopRecord& stop) override;
  void Margins(std::int32_t left, std::int32_t right) override;
  void Region(std::int32_t region, std::int32_t three) override;
  void Break(std::int32_t kind, std::int32_t zero, std::int32_t answer) override;
  void SectionKind(std::int32_t kind) override;
  void Spacing(std::int32_t one, std::int32_t spacing, std::int32_t zero1,
               std::int32_t zero2) override;
  void HostStep(std::string_view text) override;
  // Hands the lines made so far to the stream: before the stream's own end.
  void Flush();

 private:
  // Lines are made in a block of our own, numbers without the stream's
  // formatting: a trace runs to a dozen bytes a character of the document.
  static constexpr std::size_t kBlock = 1 << 16;
  static constexpr std::size_t kLongestLine = 128;  // but a host step's
  void Put(std::string_view text);
  void Put(std::int64_t value);
  void EndLine();

  std::ostream& out_;
  std::array<char, kBlock> block_;
  std::size_t used_ = 0;
  // "OutChar N\n" of every byte, made once: most of the lines.
  struct CharLine {
    char text[16];
    std::uint8_t size;
  };
  std::array<CharLine, 256> charLines_;
};

// The trace as a format.
std::unique_ptr<Writer> MakeTraceFormat(const WriterSettings& settings);

}  // namespace pfsconv
