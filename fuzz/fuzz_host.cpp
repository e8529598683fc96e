/*
 * Serves a byte array to the filter as a host file and records the output calls the filter makes
 * while reading it. InitFuzzHost comes first, then OpenFuzzDocument, ReadToEnd and finally
 * CloseFuzzDocument. One FuzzHost carries the state for both directions: the file callbacks reach
 * it through hostWord0, the output routines through the first user word. Break sets the ended flag
 * that stops ReadToEnd, and limits on output calls and on reads turn endless work into an abort.
 */
#include "fuzz_host.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

FuzzHost* Self(HostFile* h) { return reinterpret_cast<FuzzHost*>(h->hostWord0); }

std::int32_t Read(HostFile* h, void* dest, std::uint32_t count, std::uint32_t* got) {
  FuzzHost* in = Self(h);
  // Seek accepts offsets beyond the end, where a plain subtraction would wrap. With size 10,
  // position 8 and count 4 this leaves 2 bytes to copy; at position 50 it leaves 0, reported as a
  // successful read of nothing.
  std::uint32_t left = in->position < in->size ? in->size - in->position : 0;
  std::uint32_t n = count < left ? count : left;
  if (n != 0) std::memcpy(dest, in->data + in->position, n);
  in->position += n;
  *got = n;
  return 0;
}
std::int32_t Seek(HostFile* h, std::int32_t, std::uint32_t offset) {
  Self(h)->position = offset;
  return 0;
}
std::int32_t Tell(HostFile* h, std::uint32_t* offset) {
  *offset = Self(h)->position;
  return 0;
}

// No document of any size needs this many output calls per byte read.
constexpr std::uint64_t kCallsPerByteLimit = 4096;

FuzzHost* Note(VwHostWord u1, std::int32_t slot, std::initializer_list<std::int32_t> args) {
  FuzzHost* in = reinterpret_cast<FuzzHost*>(u1);
  // The added 1024 gives tiny inputs an allowance too: an empty one may make 4096 * 1024 = 4194304
  // calls before the abort.
  if (++in->calls > kCallsPerByteLimit * (in->size + 1024)) std::abort();
  if (in->log != nullptr) {
    // The slot goes in ahead of its arguments, so the flat log keeps calls to different routines
    // distinct.
    in->log->push_back(slot);
    in->log->insert(in->log->end(), args);
  }
  return in;
}

// A routine is not told which slot it was called through, so the slot is compiled into each
// instance.
template <int Slot>
std::int32_t One(std::int32_t a, VwHostWord u1, VwHostWord) {
  Note(u1, Slot, {a});
  return 0;
}
template <int Slot>
std::int32_t Two(std::int32_t a, std::int32_t b, VwHostWord u1, VwHostWord) {
  Note(u1, Slot, {a, b});
  return 0;
}
template <int Slot>
std::int32_t None(VwHostWord u1, VwHostWord) {
  Note(u1, Slot, {});
  return 0;
}
std::int32_t Indents(std::int32_t a, std::int32_t b, std::int32_t c, VwHostWord u1, VwHostWord) {
  Note(u1, VW_OUT_INDENTS, {a, b, c});
  return 0;
}
std::int32_t Tab(const TabStopRecord* t, VwHostWord u1, VwHostWord) {
  // Reading every field shows that the record is readable during the call.
  Note(u1, VW_OUT_TAB, {t->kind, t->alignChar, t->third, t->position});
  return 0;
}
std::int32_t Spacing(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, VwHostWord u1,
                     VwHostWord) {
  Note(u1, VW_OUT_SPACING, {a, b, c, d});
  return 0;
}
std::int32_t Break(std::int32_t kind, std::int32_t zero, VwHostWord u1, VwHostWord) {
  FuzzHost* in = Note(u1, VW_OUT_BREAK, {kind, zero});
  if (kind == VW_BREAK_DOCUMENT) in->ended = true;
  if (kind != VW_BREAK_PARAGRAPH) return 0;
  // The input itself decides where the host stops, so that reads running
  // over several paragraphs are exercised as well as one-paragraph reads.
  ++in->breaks;
  // The low bit of one input byte is the answer. With 4 bytes, the first paragraph break uses
  // data[1] and the fourth wraps to data[0]; empty input always stops, which also avoids a modulo
  // by zero.
  return in->size == 0 ? 1 : in->data[in->breaks % in->size] & 1;
}

void InstallRoutines(ProcRecord* proc, FuzzHost* fuzz) {
  VwSetSoRtn(VW_OUT_CHAR, VW_SO_ROUTINE(&One<VW_OUT_CHAR>), proc);
  VwSetSoRtn(VW_OUT_CHAR_KIND, VW_SO_ROUTINE(&Two<VW_OUT_CHAR_KIND>), proc);
  VwSetSoRtn(VW_OUT_MARK, VW_SO_ROUTINE(&Two<VW_OUT_MARK>), proc);
  VwSetSoRtn(VW_OUT_ATTR, VW_SO_ROUTINE(&Two<VW_OUT_ATTR>), proc);
  VwSetSoRtn(VW_OUT_HEIGHT, VW_SO_ROUTINE(&One<VW_OUT_HEIGHT>), proc);
  VwSetSoRtn(VW_OUT_ALIGN, VW_SO_ROUTINE(&One<VW_OUT_ALIGN>), proc);
  VwSetSoRtn(VW_OUT_INDENTS, VW_SO_ROUTINE(&Indents), proc);
  VwSetSoRtn(VW_OUT_TABS_BEGIN, VW_SO_ROUTINE(&None<VW_OUT_TABS_BEGIN>), proc);
  VwSetSoRtn(VW_OUT_TABS_END, VW_SO_ROUTINE(&None<VW_OUT_TABS_END>), proc);
  VwSetSoRtn(VW_OUT_TAB, VW_SO_ROUTINE(&Tab), proc);
  VwSetSoRtn(VW_OUT_MARGINS, VW_SO_ROUTINE(&Two<VW_OUT_MARGINS>), proc);
  VwSetSoRtn(VW_OUT_REGION, VW_SO_ROUTINE(&Two<VW_OUT_REGION>), proc);
  VwSetSoRtn(VW_OUT_BREAK, VW_SO_ROUTINE(&Break), proc);
  VwSetSoRtn(VW_OUT_SECTION_KIND, VW_SO_ROUTINE(&One<VW_OUT_SECTION_KIND>), proc);
  VwSetSoRtn(VW_OUT_SPACING, VW_SO_ROUTINE(&Spacing), proc);
  VwSetUser(reinterpret_cast<VwHostWord>(fuzz), 0, proc);
}

}  // namespace

void InitFuzzHost(FuzzHost& fuzz, const std::uint8_t* data, std::size_t size) {
  fuzz = FuzzHost{};
  fuzz.data = data;
  fuzz.size = static_cast<std::uint32_t>(size);
  // The host file keeps the address of this very object, so the FuzzHost must stay in place while
  // the filter uses it.
  fuzz.host = HostFile{reinterpret_cast<std::uintptr_t>(&fuzz), &Read, 0, &Seek, &Tell};
}

FuzzDocument OpenFuzzDocument(FuzzHost* fuzz) {
  FuzzDocument doc{VwAllocProc(), nullptr, -1};
  VwLocalUp(&fuzz->host, &doc.fb, doc.proc);
  // Routines and user word are set before the stream is opened, so any output call from then on
  // finds its FuzzHost.
  InstallRoutines(doc.proc, fuzz);
  FileIdInfo info;
  doc.opened = VwStreamOpen(doc.fb, VW_TYPE_WRITE_A, nullptr, &info, doc.proc);
  return doc;
}

void CloseFuzzDocument(const FuzzDocument& doc) {
  HostFile* back = nullptr;
  VwLocalDown(doc.fb, &back);
  VwFreeProc(doc.proc);
}

// Every read ends at a paragraph or the document's end; a paragraph needs at
// least one byte, so more reads than bytes (plus the header lines) is a hang.
void ReadToEnd(FileBuffer* fb, ProcRecord* proc, FuzzHost* fuzz) {
  // A second pass over the same host needs ended cleared first, or the loop does not run.
  for (std::uint32_t reads = 0; !fuzz->ended; ++reads) {
    if (reads > fuzz->size + 16) std::abort();
    VwStreamRead(fb, proc);
  }
}
