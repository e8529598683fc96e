// Shared by the First Choice reader tests: open a built document, read it
// to its end, and look at the calls after the read prologue.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

}  // namespace layout6
