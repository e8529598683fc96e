// The kit of the paragraph reader tests: the calls after the read prologue,
// the calls of each read, save and restore at every stop, and reads over
// damaged input that must come to the document end (reader_contract_test.cpp
// holds every reader to them).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kit/call_table.h"
#include "kit/document_builder.h"
#include "kit/recording_host.h"
#include "pfsfilter.h"

namespace reader_checks {

inline constexpr const char* kPrologueEnd = "OutSpacing(1,240,0,0)";

// The calls after the first OutSpacing(1,240,0,0), the last call of every
// reader's set-up: what the text itself produced.
inline std::vector<std::string> Body(const std::vector<std::string>& calls) {
  std::vector<std::string> tail = From(calls, kPrologueEnd);
  if (!tail.empty()) tail.erase(tail.begin());
  return tail;
}

// The set-up every read sends before the text, for a document without tab
// stops or pending header lines and with all attributes off. The readers of
// layouts 1 to 3 send the attributes before the margins, those of layouts 4
// and 5 after them.
inline std::vector<std::string> Prologue(const std::string& margins, bool marginsFirst) {
  std::vector<std::string> attrs = AllAttributesOff();
  return marginsFirst ? Calls({"OutTabsBegin()", "OutTabsEnd()", margins, attrs,
                               "OutIndents(0,0,0)", "OutAlign(1)", "OutHeight(24)", kPrologueEnd})
                      : Calls({"OutTabsBegin()", "OutTabsEnd()", attrs, margins,
                               "OutIndents(0,0,0)", "OutAlign(1)", "OutHeight(24)", kPrologueEnd});
}

// Each character with its top bit set and an attribute byte behind it, as
// layouts 1 to 3 store attributes.
inline ByteVec WithAttribute(std::string_view text, int attribute) {
  ByteVec out;
  for (unsigned char c : text) {
    out.push_back(static_cast<std::uint8_t>(c | 0x80));
    out.push_back(static_cast<std::uint8_t>(attribute));
  }
  return out;
}

inline bool HasDocumentEnd(const std::vector<std::string>& calls) {
  for (const std::string& c : calls) {
    if (c == "OutBreak(2,0)") return true;
  }
  return false;
}

// One list of calls per VwStreamRead, until a read sent the document end.
inline std::vector<std::vector<std::string>> ReadEach(RecordingHost& host, int maxReads = 100) {
  std::vector<std::vector<std::string>> reads;
  for (int i = 0; i < maxReads; ++i) {
    host.Clear();
    VwStreamRead(host.buffer(), host.proc());
    reads.push_back(host.calls);
    if (HasDocumentEnd(host.calls)) break;
  }
  return reads;
}

// The whole conversion with a host that never stops: one read.
inline std::vector<std::string> Convert(const DocumentSpec& spec) {
  OpenedDocument doc(spec);
  EXPECT_EQ(doc.result, 0);
  EXPECT_EQ(ReadAll(doc.host, 1), 1);
  return doc.host.calls;
}

inline std::int32_t AlwaysStop(int) { return 1; }

// For every k: a host stops at the first k paragraph breaks, then saves
// (VwStreamTell, VwGetData) and reads the rest without stopping. Restoring
// the saved block (VwSetData, VwStreamSeek), in the same record and in a
// record that opened the same file afresh, must give the same rest again.
inline void ExpectSaveRestoreRepeats(const DocumentSpec& spec) {
  int savedAtStops = 0;
  for (int k = 0; k < 64; ++k) {
    OpenedDocument doc(spec);
    ASSERT_EQ(doc.result, 0);
    doc.host.breakAnswer = AlwaysStop;
    bool ended = false;
    for (int i = 0; i < k && !ended; ++i) {
      VwStreamRead(doc.host.buffer(), doc.proc());
      ended = HasDocumentEnd(doc.host.calls);
    }
    if (ended) break;
    VwStreamTell(doc.host.buffer(), doc.proc());
    const auto block = doc.SaveBlock();

    doc.host.breakAnswer = nullptr;
    doc.host.Clear();
    ASSERT_NE(ReadAll(doc.host, 1), -1);
    const std::vector<std::string> rest = doc.host.calls;

    VwSetData(block.data(), doc.proc());
    ASSERT_EQ(VwStreamSeek(doc.host.buffer(), doc.proc()), 0);
    doc.host.Clear();
    ReadAll(doc.host, 1);
    EXPECT_EQ(doc.host.calls, rest) << "same record, saved after " << k << " stops";

    OpenedDocument again(spec);
    VwSetData(block.data(), again.proc());
    ASSERT_EQ(VwStreamSeek(again.host.buffer(), again.proc()), 0);
    again.host.Clear();
    ReadAll(again.host, 1);
    EXPECT_EQ(again.host.calls, rest) << "fresh record, saved after " << k << " stops";
    ++savedAtStops;
  }
  EXPECT_GT(savedAtStops, 1) << "the document should give the host somewhere to stop";
}

// A host that stops at every break must see the document end within a
// number of reads bounded by the size of the file: each stop costs at least
// one byte of text, and the header lines a few reads more.
inline void ExpectReadsEnd(const ByteVec& file, std::int16_t typeId, const std::string& what) {
  OpenedDocument doc(file, typeId);
  if (doc.result != 0) return;  // refused: there is nothing to read
  doc.host.breakAnswer = AlwaysStop;
  const int bound = static_cast<int>(file.size()) + 16;
  EXPECT_NE(ReadAll(doc.host, bound), -1) << what;
}

// Bytes biased towards those the readers give a meaning to.
inline ByteVec NoisyBytes(std::mt19937& rng, std::size_t size) {
  static constexpr std::uint8_t kTelling[] = {0,    1,    2,    3,    7,    12,   13,   14,
                                              32,   42,   'N',  'G',  ' ',  '*',  0x80, 0xA0,
                                              0xAA, 0xC1, 0xE0, 0xF0, 0xFF, 0x40, 0x10, 0x20};
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kTelling) - 1);
  std::uniform_int_distribution<int> any(0, 255);
  ByteVec out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(coin(rng) ? kTelling[pick(rng)] : any(rng));
  return out;
}

// Random text bodies biased towards the bytes the readers give a meaning to,
// in the document of `spec`: each must read to its end.
inline void ExpectNoisyBodiesEnd(const DocumentSpec& spec, unsigned seed) {
  const std::int16_t typeId = TypeIdFor(spec);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> length(0, 400);
  for (int i = 0; i < 300; ++i) {
    DocumentSpec noisy = spec;
    noisy.body = NoisyBytes(rng, static_cast<std::size_t>(length(rng)));
    ExpectReadsEnd(Build(noisy), typeId, "noisy body " + std::to_string(i));
  }
}

// Random saved blocks restored into the document, every other one with a
// position inside the text: each must read to its end.
inline void ExpectRandomSavedBlocksEnd(const DocumentSpec& spec, unsigned seed) {
  const ByteVec file = Build(spec);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> any(0, 255);
  const std::size_t textStart = spec.layout == 6 ? offsets::kText6 : offsets::kTextArea15;
  std::uniform_int_distribution<std::uint32_t> inside(static_cast<std::uint32_t>(textStart),
                                                      static_cast<std::uint32_t>(file.size()));
  for (int i = 0; i < 300; ++i) {
    OpenedDocument doc(spec);
    ASSERT_EQ(doc.result, 0);
    std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> block{};
    for (auto& b : block) b = static_cast<std::uint8_t>(any(rng));
    if (i % 2 == 0) {
      // A position inside the text, so that the text after it is read too.
      const std::uint32_t at = inside(rng);
      for (int j = 0; j < 4; ++j) block[j] = static_cast<std::uint8_t>(at >> (8 * j));
    }
    VwSetData(block.data(), doc.proc());
    VwStreamSeek(doc.host.buffer(), doc.proc());
    doc.host.breakAnswer = AlwaysStop;
    EXPECT_NE(ReadAll(doc.host, static_cast<int>(file.size()) + 16), -1) << "saved block " << i;
  }
}

// Whatever the body holds, and whatever SaveBlock the host restored before
// reading, every read call returns and the document ends within one read per
// byte of the file (and one per header or footer line), with OutBreak(2,0) as
// the very last call.
inline void ExpectEndsWithinBounds(const DocumentSpec& spec, const std::string& label,
                                   const std::vector<std::uint8_t>* restored = nullptr) {
  OpenedDocument doc(spec);
  ASSERT_EQ(doc.result, 0) << label;
  if (restored != nullptr) {
    ASSERT_EQ(restored->size(), std::size_t{VW_SAVE_BLOCK_SIZE});
    VwSetData(restored->data(), doc.proc());
    VwStreamSeek(doc.host.buffer(), doc.proc());
  }
  doc.host.breakAnswer = AlwaysStop;
  const int reads = ReadAll(doc.host, static_cast<int>(doc.file.data().size()) + 8);
  EXPECT_GT(reads, 0) << label;
  ASSERT_FALSE(doc.host.calls.empty()) << label;
  EXPECT_EQ(doc.host.calls.back(), "OutBreak(2,0)") << label;
  EXPECT_EQ(std::count(doc.host.calls.begin(), doc.host.calls.end(), "OutBreak(2,0)"), 1) << label;
}

// Every cut of the body, made into a document by make(body, left, right),
// still ends its document.
template <typename Make>
void ExpectEveryTruncationEnds(Make make, const ByteVec& body) {
  for (std::size_t n = 0; n <= body.size(); ++n) {
    ExpectEndsWithinBounds(make(ByteVec(body.begin(), body.begin() + n), 10, 30),
                           "cut at " + std::to_string(n));
  }
}

// Random bodies and margins; end codes are rare, so that most rounds run into
// the end of the data.
template <typename Make>
void ExpectRandomBodiesEnd(Make make, std::uint32_t seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 40; ++round) {
    ByteVec body(1 + random() % 3000);
    for (auto& b : body) b = static_cast<std::uint8_t>(random());
    for (auto& b : body) {
      if (b == 14) b = 'e';
    }
    ExpectEndsWithinBounds(make(body, static_cast<std::uint16_t>(1 + random() % 80),
                                static_cast<std::uint16_t>(1 + random() % 80)),
                           "round " + std::to_string(round));
  }
}

// Random SaveBlocks restored before reading, the reading position mostly
// inside the file and now and then just past its end. Under the sanitizers
// this also shows that no read or write leaves the record.
inline void ExpectRandomRestoredStatesEnd(const DocumentSpec& d, std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto fileSize = static_cast<std::uint32_t>(Build(d).size());
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> block(VW_SAVE_BLOCK_SIZE);
    for (auto& b : block) b = static_cast<std::uint8_t>(random());
    const std::uint32_t offset = random() % (fileSize + 16);
    std::memcpy(block.data(), &offset, sizeof offset);  // textOffset
    ExpectEndsWithinBounds(d, "round " + std::to_string(round), &block);
  }
}

}  // namespace reader_checks
