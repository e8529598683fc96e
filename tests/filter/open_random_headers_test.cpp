// Headers of random bytes behind a valid signature: the tab table stays
// sorted, bounded and terminated, whatever the header holds.
#include <gtest/gtest.h>

#include <random>

#include "interface/proc_record.h"
#include "kit/document_builder.h"

namespace {

// Fills the header with random bytes around an intact signature, opens the file and checks the
// rules that hold for any content: stops in order, a closing -1, a bounded count, and region flags
// that agree with the line lengths. RandomHeader draws from the one generator the test passes in,
// so each file depends on those before it.
ByteVec RandomHeader(std::mt19937& rng, DocumentSpec d, std::size_t headerSize) {
  ByteVec file = Build(d);
  std::uniform_int_distribution<int> byte(0, 255);
  std::bernoulli_distribution dense(0.5);
  const bool rulerHeavy = dense(rng);
  for (std::size_t i = 0; i < headerSize; ++i) {
    const bool signature = d.layout == 6 ? (i >= 9 && i <= 18) : (i >= 641 && i <= 649);
    if (signature) continue;
    // The low byte of each ruler kind becomes 15 or 16, the left and decimal stop codes.
    int value = byte(rng);
    // Half the files get rulers made mostly of stops.
    if (rulerHeavy && d.layout != 6 && i >= 16 && i < 172 && i % 2 == 0) value = 15 + value % 2;
    file[i] = static_cast<std::uint8_t>(value);
  }
  return file;
}

TEST(RandomHeaders, TabTableStaysSortedBoundedAndTerminated) {
  // The fixed seed lets a failing round be repeated with the same library.
  std::mt19937 rng(20240611);
  const DocumentSpec specs[] = {Layout(1), Layout(2),    Layout(3),    Layout(4),
                                Layout(5), Layout6('3'), Layout6('2'), Layout6('1')};
  for (const DocumentSpec& spec : specs) {
    const bool six = spec.layout == 6;
    const int maxStops = six ? 99 : 77;
    for (int round = 0; round < 300; ++round) {
      ByteVec file = RandomHeader(rng, spec, six ? 512 : 1024);
      OpenedDocument doc(file, VW_TYPE_WRITE_A);
      ASSERT_EQ(doc.result, 0);
      const ProcRecord* p = doc.proc();
      ASSERT_GE(p->tabCount, 0);
      ASSERT_LE(p->tabCount, spec.layout == 5 ? 0 : maxStops);
      // Layout 5 writes no closing -1.
      if (spec.layout != 5) {
        ASSERT_EQ(p->tabColumns[p->tabCount], -1) << round;
      }
      for (int i = 1; i < p->tabCount; ++i) {
        ASSERT_LE(p->tabColumns[i - 1], p->tabColumns[i]) << "layout " << spec.layout << " " << i;
        // A layout-6 table marks a column once, so equal neighbours are impossible there.
        if (six) {
          ASSERT_LT(p->tabColumns[i - 1], p->tabColumns[i]);
        }
      }
      for (int i = 0; i < 4; ++i) {
        ASSERT_GE(p->regionLength[i], 0);
        ASSERT_LE(p->regionLength[i], 255);
        ASSERT_EQ((p->regionFlags >> (i + 1) & 1) != 0, p->regionLength[i] > 0);
      }
      // Bits 1 to 4 belong to the four lines.
      ASSERT_EQ(p->regionFlags & ~30u, 0u);
      ASSERT_LE(p->headerAlign, 2);
      ASSERT_LE(p->footerAlign, 2);
    }
  }
}

}  // namespace
