/*
 * Turns the filter's output calls into lines of text that a test can compare. Attach stores the
 * host's address as the first user word; each output routine formats its arguments and passes them
 * to Record, which uses that word to find the host and append to calls. The routines answer 0,
 * except that a paragraph break may answer what the test's breakAnswer returns.
 */
#include "kit/recording_host.h"

#include <sstream>

namespace {

RecordingHost* HostOf(VwHostWord user1) { return reinterpret_cast<RecordingHost*>(user1); }

// Writes a comma before each argument but the first and no spaces, so OutBreak with {2, 0} becomes
// "OutBreak(2,0)". Expected strings in tests must match this exactly.
std::string Format(const char* name, std::initializer_list<std::int32_t> args) {
  std::string s = name;
  s += '(';
  bool first = true;
  for (std::int32_t a : args) {
    if (!first) s += ',';
    s += std::to_string(a);
    first = false;
  }
  s += ')';
  return s;
}

// u1 must be the address Attach installed, as it is cast back to a host unchecked; a wrong u2 only
// marks the line.
std::int32_t Record(VwHostWord u1, VwHostWord u2, std::string call) {
  RecordingHost* h = HostOf(u1);
  h->lastUser1 = u1;
  h->lastUser2 = u2;
  // A call that lost its host words shows up in the sequence.
  if (u2 != RecordingHost::kUser2) call = "WrongUserWord:" + call;
  h->calls.push_back(std::move(call));
  return 0;
}

std::int32_t Char(std::int32_t c, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutChar", {c}));
}
std::int32_t CharKind(std::int32_t c, std::int32_t k, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutCharKind", {c, k}));
}
std::int32_t Mark(std::int32_t c, std::int32_t z, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutMark", {c, z}));
}
std::int32_t Attr(std::int32_t a, std::int32_t s, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutAttr", {a, s}));
}
std::int32_t Height(std::int32_t h, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutHeight", {h}));
}
std::int32_t Align(std::int32_t a, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutAlign", {a}));
}
std::int32_t Indents(std::int32_t l, std::int32_t s, std::int32_t f, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutIndents", {l, s, f}));
}
std::int32_t TabsBegin(VwHostWord u1, VwHostWord u2) { return Record(u1, u2, "OutTabsBegin()"); }
std::int32_t TabsEnd(VwHostWord u1, VwHostWord u2) { return Record(u1, u2, "OutTabsEnd()"); }
// The fields are copied into the text during the call, so the tab record is not needed afterwards.
std::int32_t Tab(const TabStopRecord* t, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutTab", {t->kind, t->alignChar, t->third, t->position}));
}
std::int32_t Margins(std::int32_t l, std::int32_t r, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutMargins", {l, r}));
}
std::int32_t Region(std::int32_t r, std::int32_t t, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutRegion", {r, t}));
}
// The call is recorded before the answer is worked out, so calls includes a break that breakAnswer
// refuses. The counter goes up first, which gives breakAnswer 1 for the first paragraph break;
// other kinds are neither counted nor passed to it.
std::int32_t Break(std::int32_t k, std::int32_t z, VwHostWord u1, VwHostWord u2) {
  Record(u1, u2, Format("OutBreak", {k, z}));
  RecordingHost* h = HostOf(u1);
  if (k != VW_BREAK_PARAGRAPH) return 0;
  ++h->paragraphBreaks;
  return h->breakAnswer ? h->breakAnswer(h->paragraphBreaks) : 0;
}
std::int32_t SectionKind(std::int32_t k, VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutSectionKind", {k}));
}
std::int32_t Spacing(std::int32_t o, std::int32_t s, std::int32_t z1, std::int32_t z2,
                     VwHostWord u1, VwHostWord u2) {
  return Record(u1, u2, Format("OutSpacing", {o, s, z1, z2}));
}

}  // namespace

RecordingHost::RecordingHost() = default;

// Releases the buffer before the record it was set up with. The HostFile handed back belongs to
// the MemoryFile, so it is not freed here. OpenedDocument declares its file before its host, which
// keeps the file alive until this has run.
RecordingHost::~RecordingHost() {
  if (buffer_ != nullptr) {
    HostFile* back = nullptr;
    VwLocalDown(buffer_, &back);
  }
  if (proc_ != nullptr) VwFreeProc(proc_);
}

// May be called again for another file: the record is kept, the old buffer is released and a new
// one made. calls and paragraphBreaks carry over, so a test that wants a fresh sequence must reset
// them itself.
void RecordingHost::Attach(MemoryFile& file) {
  file_ = &file;
  if (proc_ == nullptr) proc_ = VwAllocProc();
  if (buffer_ != nullptr) {
    HostFile* back = nullptr;
    VwLocalDown(buffer_, &back);
  }
  VwLocalUp(file.host(), &buffer_, proc_);
  // Each slot must get the routine written for its arguments, since all of them go through the
  // same VW_SO_ROUTINE conversion.
  VwSetSoRtn(VW_OUT_CHAR, VW_SO_ROUTINE(&Char), proc_);
  VwSetSoRtn(VW_OUT_CHAR_KIND, VW_SO_ROUTINE(&CharKind), proc_);
  VwSetSoRtn(VW_OUT_MARK, VW_SO_ROUTINE(&Mark), proc_);
  VwSetSoRtn(VW_OUT_ATTR, VW_SO_ROUTINE(&Attr), proc_);
  VwSetSoRtn(VW_OUT_HEIGHT, VW_SO_ROUTINE(&Height), proc_);
  VwSetSoRtn(VW_OUT_ALIGN, VW_SO_ROUTINE(&Align), proc_);
  VwSetSoRtn(VW_OUT_INDENTS, VW_SO_ROUTINE(&Indents), proc_);
  VwSetSoRtn(VW_OUT_TABS_BEGIN, VW_SO_ROUTINE(&TabsBegin), proc_);
  VwSetSoRtn(VW_OUT_TABS_END, VW_SO_ROUTINE(&TabsEnd), proc_);
  VwSetSoRtn(VW_OUT_TAB, VW_SO_ROUTINE(&Tab), proc_);
  VwSetSoRtn(VW_OUT_MARGINS, VW_SO_ROUTINE(&Margins), proc_);
  VwSetSoRtn(VW_OUT_REGION, VW_SO_ROUTINE(&Region), proc_);
  VwSetSoRtn(VW_OUT_BREAK, VW_SO_ROUTINE(&Break), proc_);
  VwSetSoRtn(VW_OUT_SECTION_KIND, VW_SO_ROUTINE(&SectionKind), proc_);
  VwSetSoRtn(VW_OUT_SPACING, VW_SO_ROUTINE(&Spacing), proc_);
  VwSetUser(reinterpret_cast<VwHostWord>(this), kUser2, proc_);
}

std::string RecordingHost::Joined() const {
  std::ostringstream out;
  // The last call gets a newline too; with no calls the result is an empty string.
  for (const std::string& c : calls) out << c << '\n';
  return out.str();
}
