/*
 * Checks the calls a host makes around the reading of a document: queries, the routine table,
 * set-up and release, output slots, the saved block and the stream position. The ProcRecord is the
 * state they share. VwAllocProc makes it, VwLocalUp fills its slots with no-op routines and hands
 * back a buffer, and VwSetSoRtn and VwSetUser then put in the host's routines and words. Buffers
 * are released through VwLocalDown, the record through VwFreeProc. Several tests first fill memory
 * with a marker byte, so that a write too many or too few shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "input/file_buffer.h"
#include "interface/output.h"
#include "interface/proc_record.h"
#include "kit/call_table.h"
#include "kit/recording_host.h"
#include "kit/shared_library.h"

namespace {

// Only the address matters here: the tests put it in a slot and look for the same pointer
// afterwards.
std::int32_t HostChar(std::int32_t, VwHostWord, VwHostWord) { return 0; }

// Numbers are expected low byte first, so {72, 1} is 72 + 1 * 256 = 328. The 0xEE fill serves
// twice: it tells the zeros written for queries 10 and 11 from untouched memory, and the byte just
// after each answer must still hold it.
TEST(GetInfo, AnswersEachQueryWithExactlyItsBytes) {
  struct Case {
    std::uint16_t query;
    std::vector<std::uint8_t> bytes;
  };
  const std::uint32_t m = 0x46534650u;  // "PFSF"
  const std::vector<Case> cases = {
      {1, {72, 1}},   // 328
      {2, {124, 1}},  // 380
      {3, {208, 0}},
      {4, {144, 1}},  // 400
      {5, {184, 1}},  // 440
      {6, {7, 0}},
      {7, {0xF4, 3, 0xF5, 3, 0xF6, 3, 0xF7, 3, 0xF8, 3, 0xF9, 3, 0x22, 4}},
      {10, {0, 0}},
      {11, {0, 0}},
      {12, {std::uint8_t(m), std::uint8_t(m >> 8), std::uint8_t(m >> 16), std::uint8_t(m >> 24)}},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 32> dest;
    dest.fill(0xEE);
    EXPECT_EQ(VwGetInfo(dest.data(), c.query), 1) << c.query;
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), dest.begin())) << c.query;
    EXPECT_EQ(dest[c.bytes.size()], 0xEE) << "query " << c.query << " wrote too much";
  }
}

// The values change with each build, so only their form is checked. A date such as "Jan 30 1996"
// has 11 characters, which puts the terminator at index 11 and leaves index 12 with its fill; the
// time has 8, with the terminator at 8.
TEST(GetInfo, BuildDateAndTimeHaveTheirFixedForms) {
  std::array<char, 32> date, time;
  date.fill('#');
  time.fill('#');
  ASSERT_EQ(VwGetInfo(date.data(), 8), 1);
  ASSERT_EQ(VwGetInfo(time.data(), 9), 1);
  EXPECT_EQ(date[11], '\0');
  EXPECT_EQ(date[12], '#');
  EXPECT_EQ(time[8], '\0');
  EXPECT_EQ(time[9], '#');
  // "Jan 30 1996" and "09:02:55"
  static const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  EXPECT_NE(std::strstr(kMonths, std::string(date.data(), 3).c_str()), nullptr) << date.data();
  EXPECT_EQ(date[3], ' ');
  EXPECT_EQ(date[6], ' ');
  EXPECT_TRUE(time[2] == ':' && time[5] == ':') << time.data();
}

// 0 and 13 lie just outside the known queries 1 to 12, and 65535 is the largest 16-bit query.
TEST(GetInfo, UnknownQueriesWriteNothing) {
  for (std::uint16_t q : {0, 13, 65535}) {
    std::array<std::uint8_t, 16> dest;
    dest.fill(0xEE);
    EXPECT_EQ(VwGetInfo(dest.data(), q), 0);
    EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](std::uint8_t b) { return b == 0xEE; }));
  }
}

// Through the shared library, as a host loads it.
TEST(GetRtns, FillsTheTableWithTheExportedFunctions) {
  const SharedLibrary library(PFS_FILTER_LIBRARY);
  ASSERT_TRUE(library.loaded()) << PFS_FILTER_LIBRARY << ": " << library.error();
  auto getRtns = reinterpret_cast<decltype(&VwGetRtns)>(library.Symbol("VwGetRtns"));
  ASSERT_NE(getRtns, nullptr);
  // Listed in slot order, so index i stands for slot i + 1. The two null entries are slots 16 and
  // 17, which must be written as null.
  const char* names[19] = {"VwStreamOpen", "VwStreamSection",    "VwStreamRead",  "VwStreamTell",
                           "VwStreamSeek", "VwGetInfo",          "VwGetData",     "VwSetData",
                           "VwLocalUp",    "VwLocalDown",        "VwAllocProc",   "VwFreeProc",
                           "VwSetUser",    "VwSetSoRtn",         "VwStreamClose", nullptr,
                           nullptr,        "VwStreamReadRecord", "VwDoSpecial"};
  FilterRoutineTable table;
  // With a zeroed table, a skipped slot 16 or 17 would look the same as one set to null.
  std::memset(&table, 0x5A, sizeof table);
  EXPECT_EQ(getRtns(&table, 19), 0);
  for (int i = 0; i < 19; ++i) {
    if (names[i] == nullptr) {
      EXPECT_EQ(table.slot[i], nullptr) << "slot " << i + 1;
    } else {
      // The expected address is looked up in the loaded library, because the functions this test
      // program calls directly may sit at other addresses.
      EXPECT_EQ(reinterpret_cast<void*>(table.slot[i]), library.Symbol(names[i])) << names[i];
    }
  }
}

// Slot 19 is index 18. A count of 18 is the largest that must leave it alone, and a second table
// with the same fill gives the bytes to compare it with.
TEST(GetRtns, SlotNineteenOnlyForACountOfNineteenOrMore) {
  for (std::uint16_t count : {0, 18}) {
    FilterRoutineTable table;
    std::memset(&table, 0x5A, sizeof table);
    VwGetRtns(&table, count);
    FilterRoutineTable untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(std::memcmp(&table.slot[18], &untouched.slot[18], sizeof(VwRoutine)), 0) << count;
    // Slots 1 to 18 are filled whatever the count, 16 and 17 with null.
    EXPECT_EQ(table.slot[0], reinterpret_cast<VwRoutine>(&VwStreamOpen)) << count;
    EXPECT_EQ(table.slot[14], reinterpret_cast<VwRoutine>(&VwStreamClose)) << count;
    EXPECT_EQ(table.slot[15], nullptr) << count;
    EXPECT_EQ(table.slot[16], nullptr) << count;
    EXPECT_EQ(table.slot[17], reinterpret_cast<VwRoutine>(&VwStreamReadRecord)) << count;
  }
  FilterRoutineTable table{};
  // 65535 would be -1 as a signed 16-bit number, so this also shows that the count is compared as
  // unsigned.
  VwGetRtns(&table, 65535);
  EXPECT_EQ(table.slot[18], reinterpret_cast<VwRoutine>(&VwDoSpecial));
}

TEST(ProcRecordLifecycle, AllocIsZeroFilledAndLocalUpFillsEverySlot) {
  ProcRecord* proc = VwAllocProc();
  ASSERT_NE(proc, nullptr);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(proc);
  EXPECT_TRUE(
      std::all_of(bytes, bytes + sizeof(ProcRecord), [](std::uint8_t b) { return b == 0; }));
  MemoryFile file;
  FileBuffer* fb = nullptr;
  // This call needs a record that already exists, and it creates a separate buffer each time. The
  // two buffers made here share one record and one host file, and each needs its own VwLocalDown.
  VwLocalUp(file.host(), &fb, proc);
  ASSERT_NE(fb, nullptr);
  for (int i = 0; i < 65; ++i) EXPECT_NE(proc->routines[i], nullptr) << i + 1;
  // A second VwLocalUp puts the no-op back even where the host had set a routine.
  const VwSoRoutine noOp = proc->routines[VW_OUT_CHAR - 1];
  const auto hostRoutine = FunctionCast<VwSoRoutine>(&HostChar);
  // Slot numbers start at 1 and the array at 0, hence the VW_OUT_CHAR - 1 wherever the array is
  // read directly.
  VwSetSoRtn(VW_OUT_CHAR, hostRoutine, proc);
  ASSERT_EQ(proc->routines[VW_OUT_CHAR - 1], hostRoutine);
  FileBuffer* second = nullptr;
  VwLocalUp(file.host(), &second, proc);
  EXPECT_EQ(proc->routines[VW_OUT_CHAR - 1], noOp);
  HostFile* secondBack = nullptr;
  VwLocalDown(second, &secondBack);
  HostFile* back = nullptr;
  EXPECT_EQ(VwLocalDown(fb, &back), file.host());
  EXPECT_EQ(back, file.host());
  VwFreeProc(proc);
}

// The record as a host's bytes see it. A 32-bit host (the DLL's) finds a
// 652-byte record with slot 1 at 380 and the host words at 640 and 644, and
// VwStreamOpen clears exactly the 380 bytes before the slots; a 64-bit build
// keeps the SaveBlock and the cleared prefix and moves only what follows.
TEST(ProcRecordLayout, SlotsAndHostWordsSitWhereTheHostLooks) {
  const std::size_t slots = offsetof(ProcRecord, routines);
  // The host words follow the last slot directly. With 4-byte pointers that is 380 + 65 * 4 = 640,
  // and the second word is at 644.
  const std::size_t words = slots + kSlotCount * sizeof(VwSoRoutine);
  if constexpr (sizeof(void*) == 4) {
    EXPECT_EQ(sizeof(ProcRecord), 652u);
    EXPECT_EQ(slots, 380u);
    EXPECT_EQ(words, 640u);
  } else {
    // Only a lower bound, since alignment may add padding: 380 is no multiple of 8, so pointers
    // aligned to 8 bytes cannot start before 384.
    EXPECT_GE(slots, 380u);
    EXPECT_GE(sizeof(ProcRecord), words + 2 * sizeof(VwHostWord));
  }
  MemoryFile file;
  RecordingHost host;
  host.Attach(file);
  ProcRecord* proc = host.proc();
  auto* bytes = reinterpret_cast<std::uint8_t*>(proc);
  const auto routine = FunctionCast<VwSoRoutine>(&HostChar);
  VwSetSoRtn(VW_OUT_CHAR, routine, proc);
  // Two different values, so that storing them in the wrong order would be noticed.
  const VwHostWord user[2] = {0x11223344u, 0x55667788u};
  VwSetUser(user[0], user[1], proc);
  EXPECT_EQ(std::memcmp(bytes + slots, &routine, sizeof routine), 0);
  EXPECT_EQ(std::memcmp(bytes + words, user, sizeof user), 0);

  // Everything before the slots is made non-zero, so that zeros found there later must come from
  // VwStreamOpen. The copy taken next covers the slots and all that follows them.
  std::memset(bytes, 0xAB, slots);
  const std::vector<std::uint8_t> kept(bytes + slots, bytes + sizeof(ProcRecord));
  // The open is expected to fail here, and the clearing must have happened all the same.
  ASSERT_EQ(VwStreamOpen(host.buffer(), VW_TYPE_WRITE_A, nullptr, nullptr, proc), -1);
  // The reserved bytes just before the slots are cleared, the slots are not.
  EXPECT_TRUE(std::all_of(bytes + slots - 4, bytes + slots, [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), bytes + slots));
}

// What a host holds after memory ran out is released as nothing, and a
// buffer released this way gives back no HostFile.
TEST(ProcRecordLifecycle, NullRecordAndBufferReleaseNothing) {
  VwFreeProc(nullptr);
  // The pointer starts out non-null, holding its own address, so the null found afterwards proves
  // that VwLocalDown wrote it.
  HostFile* back = reinterpret_cast<HostFile*>(&back);
  EXPECT_EQ(VwLocalDown(nullptr, &back), nullptr);
  EXPECT_EQ(back, nullptr);
}

// Valid slots run from 1 to 65, so 0 and 66 are the nearest numbers outside, and -1 stands for the
// negative ones.
TEST(SetSoRtn, OutOfRangeSlotsChangeNothingAndNullRestoresTheNoOp) {
  MemoryFile file;
  RecordingHost host;
  host.Attach(file);
  ProcRecord* proc = host.proc();
  std::array<VwSoRoutine, 65> before;
  std::copy(std::begin(proc->routines), std::end(proc->routines), before.begin());
  auto any = proc->routines[VW_OUT_CHAR - 1];
  for (std::int16_t slot : {0, 66, -1}) VwSetSoRtn(slot, any, proc);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(proc->routines)));

  // A reset OutBreak answers 0, so the host's stop can no longer happen.
  VwSetSoRtn(VW_OUT_BREAK, nullptr, proc);
  // If the host's routine were still in the slot, OutBreak would now answer 1.
  host.breakAnswer = [](int) { return 1; };
  EXPECT_NE(proc->routines[VW_OUT_BREAK - 1], before[VW_OUT_BREAK - 1]);
  host.Clear();
  EXPECT_EQ(OutBreak(proc, VW_BREAK_PARAGRAPH), 0);
  VwStreamSection(nullptr, proc);
  // The log was cleared before OutBreak, so this single entry shows both that the break never
  // reached the host and that the other slots still do.
  EXPECT_EQ(host.calls, Calls({"OutSectionKind(0)"}));
}

// VwStreamSection is a short way to cause an output call, as it works here with no document
// opened. The recorder keeps the words it was last given.
TEST(SetUser, WordsReachEveryOutputCall) {
  MemoryFile file;
  RecordingHost host;
  host.Attach(file);
  VwStreamSection(nullptr, host.proc());
  EXPECT_EQ(host.lastUser1, reinterpret_cast<VwHostWord>(&host));
  EXPECT_EQ(host.lastUser2, RecordingHost::kUser2);
}

TEST(SaveBlock, GetAndSetCopyExactlyTheFirst328Bytes) {
  ProcRecord* proc = VwAllocProc();
  auto* bytes = reinterpret_cast<std::uint8_t*>(proc);
  // Each byte holds its index modulo 256, so byte 328 holds 72 and differs from the 0xEE fill. The
  // pattern also overwrites the routine slots, so no output may be sent through this record from
  // here on.
  for (std::size_t i = 0; i < sizeof(ProcRecord); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> before(bytes, bytes + sizeof(ProcRecord));

  std::array<std::uint8_t, 400> out;
  out.fill(0xEE);
  VwGetData(out.data(), proc);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 328, before.begin()));
  EXPECT_EQ(out[328], 0xEE);

  // Beyond its first 328 bytes the source still holds 0xEE, so copying too much would change the
  // record.
  VwSetData(out.data(), proc);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + sizeof(ProcRecord)), before);

  std::array<std::uint8_t, 328> ones;
  ones.fill(0xFF);
  VwSetData(ones.data(), proc);
  EXPECT_TRUE(std::all_of(bytes, bytes + 328, [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(std::equal(bytes + 328, bytes + sizeof(ProcRecord), before.begin() + 328));
  VwFreeProc(proc);
}

TEST(StreamPosition, TellAndSeekGoThroughTextOffsetOnly) {
  std::vector<std::uint8_t> data(5000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  MemoryFile file(data);
  RecordingHost host;
  host.Attach(file);
  ProcRecord* proc = host.proc();
  FileBuffer* fb = host.buffer();
  BufferSeek(fb, 3000);
  for (int i = 0; i < 5; ++i) FetchByte(fb);
  // The first four bytes are textOffset, the one field VwStreamTell may change; everything after
  // them is compared.
  std::vector<std::uint8_t> before(reinterpret_cast<std::uint8_t*>(proc) + 4,
                                   reinterpret_cast<std::uint8_t*>(proc) + sizeof(ProcRecord));
  EXPECT_EQ(VwStreamTell(fb, proc), 0);
  EXPECT_EQ(proc->textOffset, 3005u);
  EXPECT_EQ(std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(proc) + 4,
                                      reinterpret_cast<std::uint8_t*>(proc) + sizeof(ProcRecord)),
            before);
  // Moves the reader away, so that only textOffset can bring it back to 3005.
  BufferSeek(fb, 10);
  EXPECT_EQ(VwStreamSeek(fb, proc), 0);
  EXPECT_EQ(FetchByte(fb), data[3005]);

  file.failSeeks = true;
  // Offset 100 lies well before the block last read. A target inside that block would need no host
  // seek and so could not fail.
  proc->textOffset = 100;
  EXPECT_EQ(VwStreamSeek(fb, proc), -1);
}

}  // namespace
