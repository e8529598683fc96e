// Saves the conversion state wherever a read returns and resumes from it:
// from two of those points, picked by the input, the rest of the document
// must come out call for call as it did the first time, once in the same
// record and once in a record opened afresh on the same file. A read after
// the end must send the document-end break and nothing else.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_host.h"
#include "pfsfilter.h"

namespace {

struct Snapshot {
  std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> block{};
  std::size_t logAt = 0;     // calls logged when it was taken
  std::uint32_t breaks = 0;  // the host's break count then, which picks its later answers
  std::uint32_t read = 0;
  bool taken = false;
};

// A host that may save before any read notes the position first.
void TellAndRead(FileBuffer* fb, ProcRecord* proc) {
  VwStreamTell(fb, proc);
  VwStreamRead(fb, proc);
}

// The same choice for the same input, so that a finding replays.
struct Picker {
  std::uint32_t state;
  bool OneIn(std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n == 0;
  }
};

void ResumeAndCompare(const Snapshot& at, const FuzzDocument& doc, FuzzHost& in,
                      const std::vector<std::int32_t>& straight, const char* where) {
  std::vector<std::int32_t> again;
  in.log = &again;
  in.ended = false;
  in.calls = 0;
  in.breaks = at.breaks;
  VwSetData(at.block.data(), doc.proc);
  VwStreamSeek(doc.fb, doc.proc);
  for (std::uint32_t reads = 0; !in.ended; ++reads) {
    if (reads > in.size + 16) std::abort();
    TellAndRead(doc.fb, doc.proc);
  }
  if (again.size() != straight.size() - at.logAt ||
      !std::equal(again.begin(), again.end(), straight.begin() + static_cast<long>(at.logAt))) {
    std::fprintf(stderr, "resumed before read %u in %s: the calls differ from the first time\n",
                 at.read, where);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<std::int32_t> straight;
  FuzzHost in;
  InitFuzzHost(in, data, size);
  in.log = &straight;
  const FuzzDocument doc = OpenFuzzDocument(&in);
  if (doc.opened == 0) {
    VwStreamSection(nullptr, doc.proc);
    // Two points chosen evenly among all the reads, without keeping them all.
    Picker pick{size == 0 ? 1u : data[size / 2] + 256u * data[size - 1]};
    std::array<Snapshot, 2> saved;
    for (std::uint32_t read = 0; !in.ended; ++read) {
      if (read > in.size + 16) std::abort();
      for (Snapshot& s : saved) {
        if (!pick.OneIn(read + 1)) continue;
        VwStreamTell(doc.fb, doc.proc);
        VwGetData(s.block.data(), doc.proc);
        s.logAt = straight.size();
        s.breaks = in.breaks;
        s.read = read;
        s.taken = true;
      }
      TellAndRead(doc.fb, doc.proc);
    }
    const std::size_t endAt = straight.size();
    VwStreamRead(doc.fb, doc.proc);
    const std::vector<std::int32_t> endOnly = {VW_OUT_BREAK, VW_BREAK_DOCUMENT, 0};
    if (!std::equal(straight.begin() + static_cast<long>(endAt), straight.end(), endOnly.begin(),
                    endOnly.end())) {
      std::fprintf(stderr, "a read after the end sent more than the document-end break\n");
      std::abort();
    }
    straight.resize(endAt);

    if (saved[0].taken) ResumeAndCompare(saved[0], doc, in, straight, "the same record");
    if (saved[1].taken) {
      in.log = nullptr;
      const FuzzDocument fresh = OpenFuzzDocument(&in);
      ResumeAndCompare(saved[1], fresh, in, straight, "a record opened afresh");
      CloseFuzzDocument(fresh);
    }
  }
  CloseFuzzDocument(doc);
  return 0;
}
