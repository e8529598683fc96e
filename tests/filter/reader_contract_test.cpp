// What every paragraph reader must do, whatever its layout and generation: a
// host's stop is ignored while a region is open, save and restore at any stop
// repeat the calls, every truncation ends the document, and random bytes or a
// random restored state never keep a reader from the end. The layouts' own
// cases stay in their read_*_test.cpp files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filter/reader_checks.h"
#include "interface/proc_record.h"
#include "kit/call_table.h"
#include "kit/document_builder.h"

namespace {

constexpr std::uint8_t kEnd = 14;

DocumentSpec WithBody(DocumentSpec d, ByteVec body, std::uint16_t left, std::uint16_t right) {
  d.leftMargin = left;
  d.rightMargin = right;
  d.body = std::move(body);
  return d;
}

// Layouts 1 to 3: line ends (13), leading spaces, attribute bytes,
// commands, a line past the margin and a line of spaces.
ByteVec Paragraphs13() {
  return Cat({Raw({13}), Bytes("    One"), Raw({13}), reader_checks::WithAttribute("Two", 0x02),
              Raw({13}), Bytes("Three"), Raw({13, kEnd})});
}
ByteVec Rich13() {
  return Cat({Raw({13}), Bytes("    One"), Raw({13}), reader_checks::WithAttribute("Two", 0x02),
              Raw({13}), Bytes("  *NEW PAGE* *GRAPH g* *JY NO* x"),
              Raw({0xC1, 0x1F, 0xF0, 0x20, 13}), ByteVec(70, 'w'), Raw({13}), Bytes("   "),
              Raw({13, kEnd})});
}

// Layouts 4 and 5: line codes (0 wrapped, 1 single, 2 hold, 3 double) and a
// record in the text.
ByteVec Paragraphs45() {
  return Cat({Raw({1}), Bytes("    One"), Raw({3}), Bytes("Two"), Raw({1}), Bytes("Three"),
              Raw({1, kEnd})});
}
ByteVec Rich45() {
  return Cat({Raw({1}), Bytes("  One *NEW PAGE* *GRAPH g* x"), Raw({2}), Bytes("a"), Raw({2}),
              Bytes("dropped"), Raw({3, 0xC1, 0x19, 0xFF, 0x40}), Raw({7, 6, 1, 3, 30, 0, 0}),
              Bytes("   "), Raw({1}), Bytes("end"), Raw({0, kEnd})});
}

// Layout 6, generations 1 and 2: 13 ends a paragraph, 12 a single-spaced
// one; a bold character that leaves its attribute on.
ByteVec Paragraphs6() {
  return Cat({Bytes("one "), Raw({0xC2, 0x02, 13}), Bytes("   two"), Raw({12}), Bytes("three"),
              Raw({13, kEnd})});
}
ByteVec Rich6() {
  return Cat({Bytes("  Dear "), Raw({0xC6, 0x41, 0x06}), Bytes("reader"), Raw({12}),
              Bytes("*NEW PAGE* and *JY NO* with "), Raw({0xFF, 0x08, 0xAA, 0x00, 13}),
              Bytes("    "), Raw({12, 12}), Bytes("*GRAPH name"), Raw({13}), Bytes("last*"),
              Raw({0xC1, 0x48, 0x42, 13, kEnd})});
}

// Generation 3: a flag byte before each line, ruler lines among them.
ByteVec Paragraphs6Gen3() {
  return Cat({Raw({0x50, 0x01}), Bytes("one"), Raw({13, 0x0C, 0, 0, 0}), Bytes("..[..T....]"),
              Raw({13, 0x50, 0x01}), Bytes(" two"), Raw({0xC2, 0x02, 13, 0x50, 0x01}),
              Bytes("three"), Raw({13, kEnd})});
}
ByteVec Rich6Gen3() {
  return Cat({Raw({0x10}), Bytes("  Dear "), Raw({0xC6, 0x41, 0x06}), Bytes("reader"),
              Raw({13, 0x0C, 0, 0, 0}), Bytes("[..T\xC2T..T]"), Raw({13, 0x50, 0x01}),
              Bytes("*NEW PAGE* and "), Raw({0xFF, 0x08, 0xAA, 0x00, 12}),
              Raw({13, 0x48, 0x41, 0x01}), Bytes("gone"), Raw({13, 0x40, 0x40, 0x01}),
              Bytes("*GRAPH name"), Raw({13}), Bytes("last*"), Raw({13, 0x50, 0x01}),
              Raw({0xC1, 0x48, 0x42}), Raw({13, kEnd})});
}

struct Reader {
  const char* name;
  DocumentSpec (*blank)();  // the layout's document, its body and margins still to give
  ByteVec (*paragraphs)();  // a few paragraphs that give the host somewhere to stop
  ByteVec (*rich)();        // most of what the layout's text can hold
  unsigned seed;            // of the random bodies
  unsigned restoreSeed;     // of the random restored states
};

// A header and a footer line, one of each in the other of its two places
// for layouts 1 to 3 than for 4 and 5.
DocumentSpec WithRegions(int layout) {
  DocumentSpec d = Layout(layout);
  (layout <= 3 ? d.header2 : d.header1) = "Head";
  (layout <= 3 ? d.footer1 : d.footer2) = "Foot";
  return d;
}

const Reader kReaders[] = {
    {"layout1", [] { return WithRegions(1); }, Paragraphs13, Rich13, 1301, 1301},
    {"layout2", [] { return WithRegions(2); }, Paragraphs13, Rich13, 1302, 1302},
    {"layout3", [] { return WithRegions(3); }, Paragraphs13, Rich13, 1303, 1303},
    {"layout4", [] { return WithRegions(4); }, Paragraphs45, Rich45, 4504, 4504},
    {"layout5", [] { return WithRegions(5); }, Paragraphs45, Rich45, 4505, 4505},
    {"layout6_gen1", [] { return Layout6('1'); }, Paragraphs6, Rich6, 20240606, 76},
    {"layout6_gen2", [] { return Layout6('2'); }, Paragraphs6, Rich6, 20240607, 77},
    {"layout6_gen3", [] { return Layout6('3'); }, Paragraphs6Gen3, Rich6Gen3, 20240611, 78},
};

class ReaderContract : public testing::TestWithParam<Reader> {
 protected:
  // Without regions, so that the stops fall in the text.
  DocumentSpec Paragraphs() const {
    DocumentSpec d = GetParam().blank();
    d.header1 = d.header2 = d.footer1 = d.footer2 = "";
    return WithBody(d, GetParam().paragraphs(), 5, 40);
  }
  DocumentSpec Rich() const { return WithBody(GetParam().blank(), GetParam().rich(), 1, 71); }
};

TEST_P(ReaderContract, AStopIsIgnoredWhileARegionIsOpen) {
  const std::vector<std::string> whole = reader_checks::Convert(Paragraphs());
  OpenedDocument doc(Paragraphs());
  ASSERT_EQ(doc.result, 0);
  doc.proc()->inRegion = 1;
  doc.host.breakAnswer = reader_checks::AlwaysStop;
  EXPECT_EQ(ReadAll(doc.host, 1), 1);
  EXPECT_EQ(doc.host.paragraphBreaks,
            std::count(whole.begin(), whole.end(), std::string("OutBreak(1,0)")));
  EXPECT_EQ(reader_checks::Body(doc.host.calls), reader_checks::Body(whole));
}

TEST_P(ReaderContract, SaveAndRestoreAtEveryStopRepeatTheCalls) {
  reader_checks::ExpectSaveRestoreRepeats(Paragraphs());
  reader_checks::ExpectSaveRestoreRepeats(Rich());
}

TEST_P(ReaderContract, EveryTruncationEndsTheDocument) {
  // Of the file, which may cut into the header (refused, then), and of the
  // text, each cut made into a whole document.
  const ByteVec file = Build(Rich());
  for (std::size_t n = 0; n <= file.size(); ++n) {
    reader_checks::ExpectReadsEnd(ByteVec(file.begin(), file.begin() + static_cast<long>(n)),
                                  TypeIdFor(Rich()), "file cut at " + std::to_string(n));
  }
  const DocumentSpec blank = GetParam().blank();
  reader_checks::ExpectEveryTruncationEnds(
      [&](ByteVec body, std::uint16_t left, std::uint16_t right) {
        return WithBody(blank, std::move(body), left, right);
      },
      GetParam().rich());
}

TEST_P(ReaderContract, RandomBytesNeverLoop) {
  const DocumentSpec blank = GetParam().blank();
  reader_checks::ExpectRandomBodiesEnd(
      [&](ByteVec body, std::uint16_t left, std::uint16_t right) {
        return WithBody(blank, std::move(body), left, right);
      },
      GetParam().seed);
  reader_checks::ExpectNoisyBodiesEnd(Rich(), GetParam().seed);
}

TEST_P(ReaderContract, RandomRestoredStateNeverLoops) {
  reader_checks::ExpectRandomRestoredStatesEnd(Rich(), GetParam().restoreSeed);
  reader_checks::ExpectRandomSavedBlocksEnd(Rich(), GetParam().restoreSeed);
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, ReaderContract, testing::ValuesIn(kReaders),
                         [](const testing::TestParamInfo<Reader>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
