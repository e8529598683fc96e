// Shared by the First Choice reader tests: open a built document, read it
// to its end, and look at the calls after the read prologue.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kit/call_table.h"
#include "kit/document_builder.h"

namespace layout6 {

// The last call of the read prologue; the body text follows it.
inline const std::string kPrologueEnd = "OutSpacing(1,240,0,0)";

inline std::vector<std::string> Body(const std::vector<std::string>& calls) {
  return From(calls, kPrologueEnd);
}

// Reads every call of a whole document; the host never asks to stop.
inline std::vector<std::string> Convert(const DocumentSpec& spec) {
  OpenedDocument doc(spec);
  EXPECT_EQ(doc.result, 0);
  EXPECT_EQ(ReadAll(doc.host, 1), 1);
  return doc.host.calls;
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
  doc.host.breakAnswer = [](int) { return 1; };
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

}  // namespace layout6
