// The trace: a line per call of the filter.
#include "formats/trace_writer.h"

#include <optional>

#include "formats/write_all.h"

namespace pfsconv {

// Turns each filter call into one line of text and sends it to the stream at once, so nothing is
// buffered here and the order of lines is the order of calls. The line writer is wrapped as a
// format that creates it on first use and, at the end, only has to flush the stream and report its
// state.
void TraceWriter::Char(std::int32_t ch) { out_ << "OutChar " << ch << '\n'; }

void TraceWriter::CharKind(std::int32_t ch, std::int32_t kind) {
  out_ << "OutCharKind " << ch << " kind=" << kind << '\n';
}

void TraceWriter::Mark(std::int32_t code, std::int32_t zero) {
  out_ << "OutMark code=" << code << " zero=" << zero << '\n';
}

void TraceWriter::Attr(std::int32_t attribute, std::int32_t state) {
  out_ << "OutAttr attr=" << attribute << " state=" << state << '\n';
}

void TraceWriter::Height(std::int32_t height) { out_ << "OutHeight " << height << '\n'; }

void TraceWriter::Align(std::int32_t alignment) { out_ << "OutAlign " << alignment << '\n'; }

void TraceWriter::Indents(std::int32_t left, std::int32_t second, std::int32_t first) {
  out_ << "OutIndents left=" << left << " second=" << second << " first=" << first << '\n';
}

void TraceWriter::TabsBegin() { out_ << "OutTabsBegin\n"; }

void TraceWriter::TabsEnd() { out_ << "OutTabsEnd\n"; }

void TraceWriter::Tab(const TabStopRecord& stop) {
  out_ << "OutTab kind=" << stop.kind << " char=" << stop.alignChar << " third=" << stop.third
       << " pos=" << stop.position << '\n';
}

void TraceWriter::Margins(std::int32_t left, std::int32_t right) {
  out_ << "OutMargins left=" << left << " right=" << right << '\n';
}

void TraceWriter::Region(std::int32_t region, std::int32_t three) {
  out_ << "OutRegion region=" << region << " three=" << three << '\n';
}

void TraceWriter::Break(std::int32_t kind, std::int32_t zero, std::int32_t answer) {
  out_ << "OutBreak kind=" << kind << " zero=" << zero;
  // The answer appears only when it is not 0: kind 1 with answer 1 ends in " -> 1", and with
  // answer 0 the line stops after zero=.
  if (answer != 0) out_ << " -> " << answer;
  out_ << '\n';
}

void TraceWriter::SectionKind(std::int32_t kind) { out_ << "OutSectionKind " << kind << '\n'; }

void TraceWriter::Spacing(std::int32_t one, std::int32_t spacing, std::int32_t zero1,
                          std::int32_t zero2) {
  out_ << "OutSpacing one=" << one << " spacing=" << spacing << " zero1=" << zero1
       << " zero2=" << zero2 << '\n';
}

void TraceWriter::HostStep(std::string_view text) { out_ << "# " << text << '\n'; }

namespace {

// The lines go straight to the output as they come: a trace is many times
// the size of its document, too much to hold.
class TraceFormat : public Writer {
 public:
  FilterOutput& calls(std::ostream& out) override {
    // The writer keeps a reference to the first stream it gets, so that stream must outlive it,
    // and a different one passed later is ignored.
    if (!writer_) writer_.emplace(out);
    return *writer_;
  }
  // The lines are already out, so no bytes are left to write. A stream that failed on an earlier
  // line stays failed, so the check after the flush reports that too.
  bool finish(std::ostream& out, std::string& error) override { return WriteAll(out, {}, error); }

 private:
  std::optional<TraceWriter> writer_;
};

}  // namespace

// The settings have no effect on the trace.
std::unique_ptr<Writer> MakeTraceFormat(const WriterSettings& /*settings*/) {
  return std::make_unique<TraceFormat>();
}

}  // namespace pfsconv
