// Conversion speed of each paragraph reader over a large document, through a
// host whose routines do nothing but count. Reports bytes per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "kit/document_builder.h"

namespace {

constexpr std::size_t kBodySize = 1 << 20;

const char* const kWords[] = {"the", "filter",   "reads",   "every", "line",  "of",
                              "a",   "document", "through", "one",   "block", "buffer"};

// Prose in lines of about 60 columns, every fifth word bold, a paragraph
// every eight lines, closed as the layout closes its lines.
ByteVec Body(int layout, char generation) {
  ByteVec out;
  // The loop tests the size only before a word, so the body can pass kBodySize by one word, its
  // line's bytes and the closing byte. The extra 256 bytes take that in without a reallocation.
  out.reserve(kBodySize + 256);
  int line = 0, word = 0, column = 0;
  // Writes the bytes that open a line: one byte, 1 or 0, for layouts 4 and 5; 0x50 0x01 or 0x10
  // for layout 6 of generation '3'; nothing for the others.
  auto lineStart = [&](bool paragraphEnd) {
    if (layout == 4 || layout == 5) out.push_back(paragraphEnd ? 1 : 0);
    if (layout == 6 && generation == '3') {
      if (paragraphEnd) {
        out.push_back(0x50);
        out.push_back(0x01);
      } else {
        out.push_back(0x10);
      }
    }
  };
  lineStart(false);
  while (out.size() < kBodySize) {
    const char* w = kWords[word % 12];
    bool bold = word % 5 == 0;
    for (const char* c = w; *c != 0; ++c) {
      // A bold character takes two bytes, the letter with its high bit set and then an attribute
      // byte: 't' (0x74) becomes 0xF4 0x02, or 0xF4 0x52 in layout 3.
      if (bold) {
        out.push_back(static_cast<std::uint8_t>(*c | 0x80));
        out.push_back(layout == 6 ? 0x02 : (layout == 3 ? 0x52 : 0x02));
      } else {
        out.push_back(static_cast<std::uint8_t>(*c));
      }
    }
    // Columns count letters and one space, not bytes, so bold does not move the line breaks. The
    // twelve words add up to 67 and the first eleven to exactly 60, which is not over the limit,
    // so each full line holds the whole list once.
    column += static_cast<int>(std::strlen(w)) + 1;
    ++word;
    if (column > 60) {
      column = 0;
      ++line;
      if (layout <= 3 || generation == '3') out.push_back(13);
      if (layout == 6 && generation != '3') out.push_back(12);
      // The count has already gone up, so the first line opened as a paragraph end is the eighth,
      // when line is 7, then the sixteenth.
      lineStart(line % 8 == 7);
    } else {
      out.push_back(' ');
    }
  }
  out.push_back(14);
  return out;
}

struct CountingHost {
  std::uint64_t calls = 0;
  bool ended = false;
};

// Convert passes the address of its CountingHost as the first user word; the routines get it back
// here.
CountingHost* Of(VwHostWord u) { return reinterpret_cast<CountingHost*>(u); }
std::int32_t One(std::int32_t, VwHostWord u, VwHostWord) {
  ++Of(u)->calls;
  return 0;
}
std::int32_t Two(std::int32_t, std::int32_t, VwHostWord u, VwHostWord) {
  ++Of(u)->calls;
  return 0;
}
std::int32_t Break(std::int32_t kind, std::int32_t, VwHostWord u, VwHostWord) {
  ++Of(u)->calls;
  if (kind == VW_BREAK_DOCUMENT) Of(u)->ended = true;
  return 0;
}
template <typename Fn>
VwSoRoutine Generic(Fn fn) {
  return reinterpret_cast<VwSoRoutine>(reinterpret_cast<void (*)(void)>(fn));
}

void Convert(benchmark::State& state, int layout, char generation) {
  DocumentSpec spec = layout == 6 ? Layout6(generation) : Layout(layout);
  spec.body = Body(layout, generation);
  ByteVec file = Build(spec);
  // The file is built once, outside the timed loop. Each pass takes a fresh MemoryFile, record and
  // buffer, so their setup and release are part of the measured time.
  for (auto _ : state) {
    MemoryFile memory(file);
    CountingHost counts;
    ProcRecord* proc = VwAllocProc();
    FileBuffer* fb = nullptr;
    VwLocalUp(memory.host(), &fb, proc);
    VwSetSoRtn(VW_OUT_CHAR, Generic(&One), proc);
    VwSetSoRtn(VW_OUT_ATTR, Generic(&Two), proc);
    VwSetSoRtn(VW_OUT_BREAK, Generic(&Break), proc);
    VwSetUser(reinterpret_cast<VwHostWord>(&counts), 0, proc);
    if (VwStreamOpen(fb, VW_TYPE_WRITE_A, nullptr, nullptr, proc) != 0) {
      state.SkipWithError("document refused");
      break;
    }
    while (!counts.ended) VwStreamRead(fb, proc);
    benchmark::DoNotOptimize(counts.calls);
    HostFile* back = nullptr;
    VwLocalDown(fb, &back);
    VwFreeProc(proc);
  }
  // Counts the bytes of the whole built file, not visible characters, so both bytes of a bold
  // letter count.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

}  // namespace

BENCHMARK_CAPTURE(Convert, layout1, 1, '1')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, layout3, 3, '1')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, layout4, 4, '1')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, layout6_gen2, 6, '2')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, layout6_gen3, 6, '3')->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
