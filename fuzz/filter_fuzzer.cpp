// Drives the filter as a host would over arbitrary bytes: open, then read to
// the end of the document with a host that stops at paragraphs the input
// picks; then
// once more from a SaveBlock taken from the input itself, as a host restoring
// whatever it stored might.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pfsfilter.h"

namespace {

struct Input {
  HostFile host;
  const std::uint8_t* data;
  std::uint32_t size;
  std::uint32_t position;
  bool ended;
  std::uint64_t calls;
  std::uint32_t breaks;
};

Input* Self(HostFile* h) { return reinterpret_cast<Input*>(h->hostWord0); }

std::int32_t Read(HostFile* h, void* dest, std::uint32_t count, std::uint32_t* got) {
  Input* in = Self(h);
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

void Count(VwHostWord u1) {
  Input* in = reinterpret_cast<Input*>(u1);
  if (++in->calls > kCallsPerByteLimit * (in->size + 1024)) std::abort();
}

std::int32_t One(std::int32_t, VwHostWord u1, VwHostWord) {
  Count(u1);
  return 0;
}
std::int32_t Two(std::int32_t, std::int32_t, VwHostWord u1, VwHostWord) {
  Count(u1);
  return 0;
}
std::int32_t Three(std::int32_t, std::int32_t, std::int32_t, VwHostWord u1, VwHostWord) {
  Count(u1);
  return 0;
}
std::int32_t None(VwHostWord u1, VwHostWord) {
  Count(u1);
  return 0;
}
std::int32_t Tab(const TabStopRecord* t, VwHostWord u1, VwHostWord) {
  Count(u1);
  volatile std::int32_t touch = t->position;  // the record must be readable
  (void)touch;
  return 0;
}
std::int32_t Four(std::int32_t, std::int32_t, std::int32_t, std::int32_t, VwHostWord u1,
                  VwHostWord) {
  Count(u1);
  return 0;
}
std::int32_t Break(std::int32_t kind, std::int32_t, VwHostWord u1, VwHostWord) {
  Count(u1);
  Input* in = reinterpret_cast<Input*>(u1);
  if (kind == VW_BREAK_DOCUMENT) in->ended = true;
  if (kind != VW_BREAK_PARAGRAPH) return 0;
  // The input itself decides where the host stops, so that reads running
  // over several paragraphs are exercised as well as one-paragraph reads.
  ++in->breaks;
  return in->size == 0 ? 1 : in->data[in->breaks % in->size] & 1;
}

void Install(ProcRecord* proc, Input* in) {
  VwSetSoRtn(VW_OUT_CHAR, VW_SO_ROUTINE(&One), proc);
  VwSetSoRtn(VW_OUT_CHAR_KIND, VW_SO_ROUTINE(&Two), proc);
  VwSetSoRtn(VW_OUT_MARK, VW_SO_ROUTINE(&Two), proc);
  VwSetSoRtn(VW_OUT_ATTR, VW_SO_ROUTINE(&Two), proc);
  VwSetSoRtn(VW_OUT_HEIGHT, VW_SO_ROUTINE(&One), proc);
  VwSetSoRtn(VW_OUT_ALIGN, VW_SO_ROUTINE(&One), proc);
  VwSetSoRtn(VW_OUT_INDENTS, VW_SO_ROUTINE(&Three), proc);
  VwSetSoRtn(VW_OUT_TABS_BEGIN, VW_SO_ROUTINE(&None), proc);
  VwSetSoRtn(VW_OUT_TABS_END, VW_SO_ROUTINE(&None), proc);
  VwSetSoRtn(VW_OUT_TAB, VW_SO_ROUTINE(&Tab), proc);
  VwSetSoRtn(VW_OUT_MARGINS, VW_SO_ROUTINE(&Two), proc);
  VwSetSoRtn(VW_OUT_REGION, VW_SO_ROUTINE(&Two), proc);
  VwSetSoRtn(VW_OUT_BREAK, VW_SO_ROUTINE(&Break), proc);
  VwSetSoRtn(VW_OUT_SECTION_KIND, VW_SO_ROUTINE(&One), proc);
  VwSetSoRtn(VW_OUT_SPACING, VW_SO_ROUTINE(&Four), proc);
  VwSetUser(reinterpret_cast<VwHostWord>(in), 0, proc);
}

// Every read ends at a paragraph or the document's end; a paragraph needs at
// least one byte, so more reads than bytes (plus the header lines) is a hang.
void ReadToEnd(FileBuffer* fb, ProcRecord* proc, Input* in) {
  for (std::uint32_t reads = 0; !in->ended; ++reads) {
    if (reads > in->size + 16) std::abort();
    VwStreamRead(fb, proc);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  Input in{};
  in.data = data;
  in.size = static_cast<std::uint32_t>(size);
  in.host = HostFile{reinterpret_cast<std::uintptr_t>(&in), &Read, 0, &Seek, &Tell};

  ProcRecord* proc = VwAllocProc();
  FileBuffer* fb = nullptr;
  VwLocalUp(&in.host, &fb, proc);
  Install(proc, &in);
  FileIdInfo info;
  if (VwStreamOpen(fb, VW_TYPE_WRITE_A, nullptr, &info, proc) == 0) {
    VwStreamSection(nullptr, proc);
    ReadToEnd(fb, proc, &in);

    if (size >= VW_SAVE_BLOCK_SIZE) {
      in.ended = false;
      in.calls = 0;
      VwSetData(data + size - VW_SAVE_BLOCK_SIZE, proc);
      VwStreamSeek(fb, proc);
      ReadToEnd(fb, proc, &in);
    }
  }
  HostFile* back = nullptr;
  VwLocalDown(fb, &back);
  VwFreeProc(proc);
  return 0;
}
