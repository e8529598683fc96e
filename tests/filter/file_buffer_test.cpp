#include "input/file_buffer.h"

#include <gtest/gtest.h>

#include <numeric>

#include "interface/file_buffer_memory.h"
#include "kit/document_builder.h"
#include "kit/memory_file.h"

namespace {

// The host is asked for blocks of this size.
constexpr std::uint32_t kBlock = 2048;

std::vector<std::uint8_t> Bytes(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return v;
}

struct Reader {
  explicit Reader(std::vector<std::uint8_t> data) : file(std::move(data)) {
    fb = CreateFileBuffer(file.host());
  }
  ~Reader() { ReleaseFileBuffer(fb); }
  MemoryFile file;
  FileBuffer* fb;
};

TEST(FileBuffer, FirstFetchReadsABlockFromOffsetZeroSeekingOnlyWhenMoved) {
  Reader r(Bytes(10));
  EXPECT_EQ(FetchByte(r.fb), 3);
  EXPECT_EQ(r.file.tells, 1);
  EXPECT_EQ(r.file.seeks, 0);  // the host already stood at 0
  EXPECT_EQ(r.file.reads, 1);

  Reader moved(Bytes(10));
  moved.file.position = 5;
  EXPECT_EQ(FetchByte(moved.fb), 3);
  EXPECT_EQ(moved.file.seeks, 1);
}

TEST(FileBuffer, EmptyFileDeliversEndOfDataAndAsksTheHostEachTime) {
  Reader r({});
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(FetchByte(r.fb), kFetchPastEnd);
    EXPECT_EQ(r.file.reads, i);
  }
}

TEST(FileBuffer, ByteAfterAFullBlockComesFromANewBlock) {
  auto data = Bytes(kBlock + 1);
  Reader r(data);
  for (std::uint32_t i = 0; i < kBlock; ++i) ASSERT_EQ(FetchByte(r.fb), data[i]);
  EXPECT_EQ(r.file.reads, 1);
  EXPECT_EQ(FetchByte(r.fb), data[kBlock]);
  EXPECT_EQ(r.file.reads, 2);
  EXPECT_EQ(FetchByte(r.fb), kFetchPastEnd);
}

// The readers' loops over the block in hand stop at the mark after it, a
// full block or a short one, filled with bytes that are never the mark.
TEST(FileBuffer, EveryBlockIsFollowedByTheEndMark) {
  std::vector<std::uint8_t> data(kBlock + 5, 'a');
  Reader r(data);
  FetchByte(r.fb);
  EXPECT_EQ(r.fb->bufferLength, kBlock);
  EXPECT_EQ(r.fb->bufferData[kBlock], kBlockEndMark);
  for (std::uint32_t i = 1; i < kBlock; ++i) FetchByte(r.fb);
  FetchByte(r.fb);
  EXPECT_EQ(r.fb->bufferLength, 5u);
  EXPECT_EQ(r.fb->bufferData[5], kBlockEndMark);
}

// The host's position is checked before every block, not only the first: a
// host that used its file in between is put back where the next block starts.
TEST(FileBuffer, LaterBlockSeeksOnlyWhenTheHostMoved) {
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "not moved");
    auto data = Bytes(kBlock + 10);
    Reader r(data);
    for (std::uint32_t i = 0; i < kBlock; ++i) FetchByte(r.fb);
    if (moved) r.file.position = 3;
    r.file.ResetCounts();
    EXPECT_EQ(FetchByte(r.fb), data[kBlock]);
    EXPECT_EQ(r.file.tells, 1);
    EXPECT_EQ(r.file.seeks, moved ? 1 : 0);
    EXPECT_EQ(BufferTell(r.fb), kBlock + 1);
  }
}

// A host may hand over fewer bytes than asked though more remain; each short
// block is followed by the next, and positions stay true across them.
TEST(FileBuffer, ShortReadsDeliverEveryByteAndKeepPositions) {
  auto data = Bytes(3000);
  Reader r(data);
  r.file.readLimit = 7;
  for (std::size_t i = 0; i < data.size(); ++i) ASSERT_EQ(FetchByte(r.fb), data[i]) << i;
  EXPECT_EQ(FetchByte(r.fb), kFetchPastEnd);
  EXPECT_EQ(BufferTell(r.fb), 3001u);
  for (std::uint32_t target : {5u, 2999u, 1500u, 1503u, 0u}) {
    EXPECT_EQ(BufferSeek(r.fb, target), 0);
    EXPECT_EQ(BufferTell(r.fb), target);
    EXPECT_EQ(FetchByte(r.fb), data[target]) << target;
  }
  SkipBytes(r.fb, 20);
  EXPECT_EQ(BufferTell(r.fb), 21u);
  EXPECT_EQ(ReadWord(r.fb), data[21] + data[22] * 256);
}

// remaining used to drop by one per fetch past the end and wrapped after
// 32768 of them, sending the next fetch far outside the block.
TEST(FileBuffer, FetchesPastTheEndNeverWrap) {
  Reader r(Bytes(100));
  for (int i = 0; i < 100; ++i) FetchByte(r.fb);
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(FetchByte(r.fb), kFetchPastEnd) << i;
  EXPECT_EQ(r.fb->remaining, -1);
  EXPECT_EQ(BufferTell(r.fb), 101u);
  EXPECT_EQ(r.file.reads, 100001);
}

TEST(FileBuffer, HostReportingMoreThanABlockIsHeldToTheBlock) {
  Reader r(Bytes(kBlock * 2));
  r.file.overReport = 5000;
  FetchByte(r.fb);
  EXPECT_EQ(r.fb->bufferLength, kBlock);

  // A short file whose host over-reports: the block is taken as full, every
  // fetch stays inside it, and the reading still comes to an end.
  auto data = Bytes(10);
  Reader shortFile(data);
  shortFile.file.overReport = 5000;
  for (std::uint32_t i = 0; i < kBlock; ++i) {
    std::uint16_t byte = FetchByte(shortFile.fb);
    if (i < data.size()) {
      ASSERT_EQ(byte, data[i]) << i;
    }
    ASSERT_NE(byte, kFetchPastEnd) << i;
  }
  EXPECT_EQ(FetchByte(shortFile.fb), kFetchPastEnd);
  EXPECT_EQ(BufferTell(shortFile.fb), kBlock + 1);
}

TEST(FileBuffer, ReadErrorCountsAsEndOfData) {
  Reader r(Bytes(10));
  r.file.failReads = true;
  EXPECT_EQ(FetchByte(r.fb), kFetchPastEnd);
}

TEST(FileBuffer, SeekInsideTheBlockCostsNoHostCall) {
  auto data = Bytes(kBlock * 2);
  Reader r(data);
  FetchByte(r.fb);
  r.file.ResetCounts();
  EXPECT_EQ(BufferSeek(r.fb, 1000), 0);
  EXPECT_EQ(BufferTell(r.fb), 1000u);
  EXPECT_EQ(FetchByte(r.fb), data[1000]);
  EXPECT_EQ(r.file.seeks + r.file.reads + r.file.tells, 0);

  // Just past the block: the host is asked.
  EXPECT_EQ(BufferSeek(r.fb, kBlock), 0);
  EXPECT_EQ(r.file.seeks, 1);
  EXPECT_EQ(FetchByte(r.fb), data[kBlock]);
}

TEST(FileBuffer, FailingSeekReportsButStandsAtTheTarget) {
  Reader r(Bytes(10));
  r.file.failSeeks = true;
  EXPECT_EQ(BufferSeek(r.fb, 3), -1);
  EXPECT_EQ(BufferTell(r.fb), 3u);
}

TEST(FileBuffer, TellThenSeekBackRepeatsTheBytes) {
  auto data = Bytes(5000);
  Reader r(data);
  for (int i = 0; i < 2040; ++i) FetchByte(r.fb);
  std::uint32_t mark = BufferTell(r.fb);
  std::vector<std::uint16_t> first, second;
  for (int i = 0; i < 10; ++i) first.push_back(FetchByte(r.fb));  // crosses a block
  BufferSeek(r.fb, mark);
  for (int i = 0; i < 10; ++i) second.push_back(FetchByte(r.fb));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0], data[2040]);
}

TEST(FileBuffer, SkipBytesIgnoresCountsBelowOneAndCrossesBlocks) {
  auto data = Bytes(3000);
  Reader r(data);
  SkipBytes(r.fb, 0);
  SkipBytes(r.fb, -3);
  EXPECT_EQ(BufferTell(r.fb), 0u);
  EXPECT_EQ(r.file.reads, 0);
  SkipBytes(r.fb, 2500);
  EXPECT_EQ(BufferTell(r.fb), 2500u);
  EXPECT_EQ(FetchByte(r.fb), data[2500]);
}

TEST(FileBuffer, ReadWordIsLittleEndianAndWrapsAtTheEnd) {
  Reader r({0x34, 0x12, 0x01});
  EXPECT_EQ(ReadWord(r.fb), 0x1234);
  // 0x01 + 0xFFFF * 256, modulo 65536.
  EXPECT_EQ(ReadWord(r.fb), static_cast<std::uint16_t>(0x01 + 0xFFFFu * 256u));
}

TEST(FileBuffer, StepBackAtTheStartOfABlockNeedsNoHostCall) {
  auto data = Bytes(kBlock + 10);
  Reader r(data);
  for (std::uint32_t i = 0; i <= kBlock; ++i) FetchByte(r.fb);  // first byte of block 2
  r.file.ResetCounts();
  StepBack(r.fb);
  EXPECT_EQ(FetchByte(r.fb), data[kBlock]);
  EXPECT_EQ(r.file.reads + r.file.seeks + r.file.tells, 0);
}

}  // namespace
