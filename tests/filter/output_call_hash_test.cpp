// Pins every output call the filter makes for the benchmark documents: the
// routine and its arguments, in order, folded into one hash per document and
// way of reading. A change to the readers that moves, adds or drops a single
// call changes the hash. The expected values were recorded from the filter;
// after a deliberate change of output, put the values the failure prints.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/bench_document.h"
#include "kit/memory_file.h"
#include "pfsfilter.h"

namespace {

// FNV-1a over the slot number and each argument, little-endian.
class CallHash {
 public:
  // The slot goes in ahead of its arguments, so two routines called with the same values still
  // hash differently. Every argument adds four bytes whatever its size; -1, for example, goes in
  // as four bytes of 0xFF. The number of arguments is not hashed, since each routine below passes
  // a fixed number for its slot.
  void Call(std::uint8_t slot, std::initializer_list<std::int32_t> args) {
    Byte(slot);
    for (std::int32_t a : args) {
      // Shifting the unsigned copy gives the same bytes for negative arguments on every platform.
      const auto u = static_cast<std::uint32_t>(a);
      for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    ++calls;
    // The slot is used as an index without a check, so it must not exceed VW_OUT_SLOT_COUNT, the
    // last element of perSlot.
    ++perSlot[slot];
    // The slot test comes first because only then is a second argument sure to exist: Attr passes
    // {a, s}, while other routines may pass one argument or none.
    if (slot == VW_OUT_ATTR && *(args.begin() + 1) == 1) ++attributesOn;
    // Looks at the first and third of the three indents. A call of (0,0,0), which takes indents
    // back, is left out of the count.
    if (slot == VW_OUT_INDENTS && (*args.begin() != 0 || *(args.begin() + 2) != 0)) ++indents;
  }
  std::uint64_t value = 0xCBF29CE484222325ull;
  std::uint64_t calls = 0;
  // What the documents are meant to hold, to check that they do.
  std::array<std::uint64_t, VW_OUT_SLOT_COUNT + 1> perSlot{};
  std::uint64_t attributesOn = 0;
  std::uint64_t indents = 0;

 private:
  void Byte(std::uint8_t b) {
    // Xor before multiply is the order that makes this FNV-1a; the product wraps modulo 2^64 by
    // the rules of unsigned arithmetic.
    value ^= b;
    value *= 0x100000001B3ull;
  }
};

// The state of one conversion, which the output routines reach through the first user word. It
// must stay at one address from VwSetUser until the last read.
struct HashingHost {
  CallHash hash;
  bool stopAtBreaks = false;
  bool ended = false;
  std::uint64_t wrongWords = 0;
};

constexpr VwHostWord kUser2 = 0x5A5A;

// Every routine below comes through here. A wrong second word is counted rather than reported at
// once, so that Convert can check it in a single expectation. The result 0 lets the filter go on;
// only Break can answer otherwise.
std::int32_t Note(VwHostWord u1, VwHostWord u2, std::uint8_t slot,
                  std::initializer_list<std::int32_t> args) {
  auto* h = reinterpret_cast<HashingHost*>(u1);
  if (u2 != kUser2) ++h->wrongWords;
  h->hash.Call(slot, args);
  return 0;
}

std::int32_t Char(std::int32_t c, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_CHAR, {c});
}
std::int32_t CharKind(std::int32_t c, std::int32_t k, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_CHAR_KIND, {c, k});
}
std::int32_t Mark(std::int32_t c, std::int32_t z, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_MARK, {c, z});
}
std::int32_t Attr(std::int32_t a, std::int32_t s, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_ATTR, {a, s});
}
std::int32_t Height(std::int32_t h, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_HEIGHT, {h});
}
std::int32_t Align(std::int32_t a, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_ALIGN, {a});
}
std::int32_t Indents(std::int32_t l, std::int32_t s, std::int32_t f, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_INDENTS, {l, s, f});
}
std::int32_t TabsBegin(VwHostWord u1, VwHostWord u2) { return Note(u1, u2, VW_OUT_TABS_BEGIN, {}); }
std::int32_t TabsEnd(VwHostWord u1, VwHostWord u2) { return Note(u1, u2, VW_OUT_TABS_END, {}); }
// Hashes the fields of the stop and not its address, which could differ from run to run.
std::int32_t Tab(const TabStopRecord* t, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_TAB, {t->kind, t->alignChar, t->third, t->position});
}
std::int32_t Margins(std::int32_t l, std::int32_t r, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_MARGINS, {l, r});
}
std::int32_t Region(std::int32_t r, std::int32_t t, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_REGION, {r, t});
}
// The call is hashed before the answer is chosen, so a stop changes nothing about how the break
// itself is recorded. Only a paragraph break can be answered with 1; the document break sets the
// flag that ends the loop in Convert.
std::int32_t Break(std::int32_t k, std::int32_t z, VwHostWord u1, VwHostWord u2) {
  Note(u1, u2, VW_OUT_BREAK, {k, z});
  auto* h = reinterpret_cast<HashingHost*>(u1);
  if (k == VW_BREAK_DOCUMENT) h->ended = true;
  return k == VW_BREAK_PARAGRAPH && h->stopAtBreaks ? 1 : 0;
}
std::int32_t SectionKind(std::int32_t k, VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_SECTION_KIND, {k});
}
std::int32_t Spacing(std::int32_t o, std::int32_t s, std::int32_t z1, std::int32_t z2,
                     VwHostWord u1, VwHostWord u2) {
  return Note(u1, u2, VW_OUT_SPACING, {o, s, z1, z2});
}

// The routines differ in their parameter lists, so each is stored under one common pointer type. A
// call is defined only through the routine's real type, which means the parameters of each routine
// must match those its slot is called with.
template <typename Fn>
VwSoRoutine Generic(Fn fn) {
  return reinterpret_cast<VwSoRoutine>(reinterpret_cast<void (*)(void)>(fn));
}

enum class Reading {
  Straight,  // the host never stops
  // The host stops at every paragraph break; every 61st stop it saves the
  // state, and three stops later it restores it and reads those paragraphs
  // again.
  StopAndRewind,
};

// Converts the file from open to document end and returns what was hashed. The routines and user
// words are registered before the open, so that any call the filter makes finds them in place.
CallHash Convert(const ByteVec& file, std::int16_t typeId, Reading reading) {
  MemoryFile memory(file);
  HashingHost host;
  host.stopAtBreaks = reading == Reading::StopAndRewind;
  ProcRecord* proc = VwAllocProc();
  FileBuffer* fb = nullptr;
  VwLocalUp(memory.host(), &fb, proc);
  VwSetSoRtn(VW_OUT_CHAR, Generic(&Char), proc);
  VwSetSoRtn(VW_OUT_CHAR_KIND, Generic(&CharKind), proc);
  VwSetSoRtn(VW_OUT_MARK, Generic(&Mark), proc);
  VwSetSoRtn(VW_OUT_ATTR, Generic(&Attr), proc);
  VwSetSoRtn(VW_OUT_HEIGHT, Generic(&Height), proc);
  VwSetSoRtn(VW_OUT_ALIGN, Generic(&Align), proc);
  VwSetSoRtn(VW_OUT_INDENTS, Generic(&Indents), proc);
  VwSetSoRtn(VW_OUT_TABS_BEGIN, Generic(&TabsBegin), proc);
  VwSetSoRtn(VW_OUT_TABS_END, Generic(&TabsEnd), proc);
  VwSetSoRtn(VW_OUT_TAB, Generic(&Tab), proc);
  VwSetSoRtn(VW_OUT_MARGINS, Generic(&Margins), proc);
  VwSetSoRtn(VW_OUT_REGION, Generic(&Region), proc);
  VwSetSoRtn(VW_OUT_BREAK, Generic(&Break), proc);
  VwSetSoRtn(VW_OUT_SECTION_KIND, Generic(&SectionKind), proc);
  VwSetSoRtn(VW_OUT_SPACING, Generic(&Spacing), proc);
  VwSetUser(reinterpret_cast<VwHostWord>(&host), kUser2, proc);

  FileIdInfo info{};
  EXPECT_EQ(VwStreamOpen(fb, typeId, nullptr, &info, proc), 0);
  VwStreamSection(nullptr, proc);
  std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> saved{};
  bool haveSaved = false;
  // Bounds the loop, so that a reader which never reports the document end fails the check on
  // host.ended and does not hang the test.
  const std::size_t maxReads = file.size() + 16;
  int rewinds = 0;
  // Counting starts at 1, so the first save follows read 61 and the first restore read 64; read 65
  // then sends again what read 62 sent. Read 3 also leaves the remainder 3, and haveSaved keeps it
  // from restoring a block that was never filled.
  for (std::size_t read = 1; !host.ended && read <= maxReads; ++read) {
    VwStreamRead(fb, proc);
    if (reading != Reading::StopAndRewind) continue;
    if (read % 61 == 0) {
      // Tell writes the position into the proc and must come before the state is copied out. The
      // restore goes the other way: state first, then the seek that uses it.
      VwStreamTell(fb, proc);
      VwGetData(saved.data(), proc);
      haveSaved = true;
    } else if (read % 61 == 3 && haveSaved && !host.ended) {
      VwSetData(saved.data(), proc);
      EXPECT_EQ(VwStreamSeek(fb, proc), 0);
      ++rewinds;
    }
  }
  EXPECT_TRUE(host.ended) << "no document end";
  EXPECT_EQ(host.wrongWords, 0u);
  if (reading == Reading::StopAndRewind) {
    // Shows that the rewinding really took place: the eleventh rewind needs 674 reads (11 * 61 +
    // 3).
    EXPECT_GT(rewinds, 10);
  }
  HostFile* back = nullptr;
  VwLocalDown(fb, &back);
  VwFreeProc(proc);
  return host.hash;
}

// One row per document. The counts help to read a failure: a changed hash with an equal count
// means calls that moved or carry other arguments, while a changed count means calls added or
// dropped.
struct Pinned {
  BenchFamily family;
  std::uint64_t straightHash;
  std::uint64_t straightCalls;
  std::uint64_t rewindHash;
  std::uint64_t rewindCalls;
};

// 1 MiB each: some 500 blocks, some 2,000 paragraphs.
constexpr std::size_t kSize = 1 << 20;

const Pinned kPinned[] = {
    {kBenchFamilies[0], 0xD3DF42DDDFAA65D2ull, 955857, 0x385060B349CB01A5ull, 1124938},
    {{"layout3", 3}, 0x1444B53053540854ull, 984497, 0x729486E593AFFACAull, 1156577},
    {kBenchFamilies[1], 0x27B00FCAB52D75F1ull, 964894, 0xF347913DAD907450ull, 1108562},
    {{"layout5", 5}, 0x8BED999F3244BFCFull, 964891, 0xAEE736209B6AE74Eull, 1090262},
    {kBenchFamilies[2], 0x5EBB705539B1AE1Aull, 967236, 0x1748D74DFD8DEF8Aull, 1134639},
    {kBenchFamilies[3], 0xF09A052FA3E557BAull, 913403, 0xF736B327B1917A1Aull, 1051553},
};

std::string Hex(std::uint64_t v) {
  // The longest text is 2 + 16 + 3 = 21 characters and the closing null, so 24 is enough.
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llXull", static_cast<unsigned long long>(v));
  return text;
}

TEST(OutputCallHash, EveryCallOfTheBenchDocumentsIsUnchanged) {
  for (const Pinned& p : kPinned) {
    const DocumentSpec spec = BenchDocumentSpec(p.family, kSize);
    const ByteVec file = Build(spec);
    const CallHash straight = Convert(file, TypeIdFor(spec), Reading::Straight);
    const CallHash rewound = Convert(file, TypeIdFor(spec), Reading::StopAndRewind);
    // One expectation covers all four values, so a failure prints the whole row in the field order
    // of Pinned, ready to be copied into kPinned.
    EXPECT_TRUE(straight.value == p.straightHash && straight.calls == p.straightCalls &&
                rewound.value == p.rewindHash && rewound.calls == p.rewindCalls)
        << p.family.name << ": now {" << Hex(straight.value) << ", " << straight.calls << ", "
        << Hex(rewound.value) << ", " << rewound.calls << "}";
  }
}

}  // namespace

// The documents hold what a benchmark of ordinary prose needs: styled words,
// indented paragraphs, embedded commands with new pages, many paragraphs,
// and in generation 3 the ruler lines that send new stops and margins.
TEST(OutputCallHash, BenchDocumentsHoldStyledIndentedProseWithCommands) {
  for (const Pinned& p : kPinned) {
    const DocumentSpec spec = BenchDocumentSpec(p.family, kSize);
    const ByteVec file = Build(spec);
    EXPECT_GE(file.size(), kSize);
    EXPECT_LT(file.size(), kSize + 1024);
    // Only the straight reading is counted, because rewinding would count the repeated paragraphs
    // twice.
    const CallHash c = Convert(file, TypeIdFor(spec), Reading::Straight);
    SCOPED_TRACE(p.family.name);
    EXPECT_GT(c.perSlot[VW_OUT_CHAR], kSize / 2);
    EXPECT_GT(c.perSlot[VW_OUT_BREAK], 2000u);
    EXPECT_GT(c.attributesOn, 10000u);
    EXPECT_GT(c.indents, 500u);
    EXPECT_GT(c.perSlot[VW_OUT_CHAR_KIND], 5000u);
    EXPECT_GT(c.perSlot[VW_OUT_MARK], 50u);
    const bool rulers = p.family.layout == 6 && p.family.generation == '3';
    // The set-up of a read can send a tab list too, so the limit is 50 and not 0. The comparison
    // works both ways: documents without rulers must stay at or below it.
    EXPECT_EQ(c.perSlot[VW_OUT_TABS_BEGIN] > 50, rulers);
  }
}
