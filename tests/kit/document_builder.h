// Builds complete documents of every layout from a short description, and
// opens them through a recording host, so that a test reads like its case:
//
//   DocumentSpec d = Layout(2);           // or Layout6('3'), Layout6('2'), Layout6('1')
//   d.leftMargin = 10;                    // 1-based columns, as the file stores them
//   d.rightMargin = 70;
//   d.tabs = {LeftTab(20), DecimalTab(30)};
//   d.header1 = "Title";
//   d.headerAlign = Align::Centre;
//   d.headerStyle = kStyleBold;
//   d.body = Bytes("Hello\r\n");
//   OpenedDocument doc(d);                // ASSERT_EQ(doc.result, 0)
//   ReadAll(doc.host);                    // doc.host.calls holds what the host saw
//
// Where a case needs a byte that the description cannot express (an odd
// alignment word, a length byte that overruns its field), build the file and
// then Patch() it at one of the offsets below.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kit/memory_file.h"
#include "kit/recording_host.h"
#include "pfsfilter.h"

using ByteVec = std::vector<std::uint8_t>;

// The bytes of a string, NUL bytes included when given as "a\0b"sv.
ByteVec Bytes(std::string_view text);
// Bytes given as numbers: Raw({12, 7, 6, 1, 11, 71, 0}).
ByteVec Raw(std::initializer_list<int> bytes);
// Pieces joined in order: Cat({Bytes("A"), Raw({13, 10}), Bytes("B")}).
ByteVec Cat(std::initializer_list<ByteVec> pieces);

// Header and footer alignment. The builder writes each layout's own coding:
// a word 0 / 1 / 2 for layouts 1 to 5, a letter 'C' / 'L' / 'R' for layout 6.
enum class Align { Centre, Left, Right };

// Style bits of the header or footer lines (the record's attribute-bit layout).
// Layouts 4 and 5 store the byte itself; layout 6 stores letters 'U' and 'B'
// (italic has no letter there and is dropped); layouts 1 to 3 store nothing
// the filter reads, but the builder still writes the bytes at 828 and 830.
inline constexpr std::uint8_t kStyleUnderline = 1;
inline constexpr std::uint8_t kStyleBold = 2;
inline constexpr std::uint8_t kStyleItalic = 4;

// One tab stop. Layouts 1 to 4: one ruler entry, code 15 left, 16 decimal,
// any other code no stop (its column is written all the same). Layout 6: the
// column is marked in the tab table; the code is ignored.
struct Tab {
  std::uint8_t code;
  std::uint16_t column;
};
inline constexpr std::uint8_t kLeftTabCode = 15;
inline constexpr std::uint8_t kDecimalTabCode = 16;
inline Tab LeftTab(std::uint16_t column) { return {kLeftTabCode, column}; }
inline Tab DecimalTab(std::uint16_t column) { return {kDecimalTabCode, column}; }

struct DocumentSpec {
  int layout = 1;  // 1 to 6; Layout() and Layout6() set the signature to match
  // Layouts 1 to 5: the 6 bytes at 641 and the version character at 649.
  std::string signature = "WRD PC";
  char version = '1';
  // Layout 6: the byte at 18 ('3' generation 3; '2' generation 2 with the
  // bitmap tab table; anything else generation 2 with the column table).
  char generation = '3';

  // 1-based columns as stored (layout 5 stores them too; its reader ignores them).
  std::uint16_t leftMargin = 10;
  std::uint16_t rightMargin = 70;
  // Layouts 1 to 4: up to 78 ruler entries in file order, the rest written as
  // code 0 column 0. Layout 6: the marked columns (0 to 247 in the bitmap, 0
  // to 98 in the column table).
  std::vector<Tab> tabs;

  // Line texts; an empty one gets length 0. Each must fit its field in the
  // header (Build throws std::invalid_argument otherwise).
  std::string header1, header2, footer1, footer2;
  Align headerAlign = Align::Left;
  Align footerAlign = Align::Left;
  std::uint8_t headerStyle = 0;
  std::uint8_t footerStyle = 0;

  // Layouts 1 to 5: the text area at 1024 is beforeMark, then the byte 12
  // (unless writeMark is false), then body. Layout 6: body at 512.
  ByteVec beforeMark;
  bool writeMark = true;
  ByteVec body;
};

// A description for layout 1 to 5 with that layout's usual signature: 1 and 2
// "WRD PC" with version '1' / '2', 3 "IBM   ", 4 "TYPE 3", 5 "TYPE 4".
DocumentSpec Layout(int layout);
// A layout-6 description with the given byte at 18 ('3', '2', '1', ...).
DocumentSpec Layout6(char generation);

// The whole file.
ByteVec Build(const DocumentSpec& spec);

// Overwrites bytes of a built file, growing it with zeros when needed.
void Patch(ByteVec& file, std::size_t offset, const ByteVec& bytes);

// Offsets of the fixed headers, for Patch().
namespace offsets {
inline constexpr std::size_t kRuler = 16;          // layouts 1-4: 78 entries of 2 bytes
inline constexpr std::size_t kRulerColumns = 172;  // layouts 1-4: 78 words
inline constexpr std::size_t kLineLengths15[4] = {328, 402, 484, 558};
inline constexpr std::size_t kSignature15 = 641;
inline constexpr std::size_t kVersion15 = 649;
inline constexpr std::size_t kAlignWords = 822;  // header word, then footer word at 824
inline constexpr std::size_t kHeaderStyle15 = 828;
inline constexpr std::size_t kFooterStyle15 = 830;
inline constexpr std::size_t kTextArea15 = 1024;
inline constexpr std::size_t kSignature6 = 9;
inline constexpr std::size_t kGeneration6 = 18;
inline constexpr std::size_t kLineLengths6[4] = {28, 110, 192, 274};
inline constexpr std::size_t kAlignLetters6 = 356;  // header letter, then footer letter at 357
inline constexpr std::size_t kFooterStyle6 = 359;   // two letters
inline constexpr std::size_t kHeaderStyle6 = 363;   // two letters
inline constexpr std::size_t kTabTable6 = 366;
inline constexpr std::size_t kText6 = 512;
}  // namespace offsets

// The file-type id a host would pass for the described layout: 1012 and 1013
// for layouts 1 and 2, 1016 for 3, 1014 and 1015 for 4 and 5, 1058 for layout
// 6 generation 3 and 1017 for generation 2.
std::int16_t TypeIdFor(const DocumentSpec& spec);

// A document opened the way a host opens it: MemoryFile, RecordingHost
// (all routines installed), then VwStreamOpen with a FileIdInfo to fill.
// Not copyable; construct it in place.
struct OpenedDocument {
  explicit OpenedDocument(const DocumentSpec& spec);
  OpenedDocument(ByteVec bytes, std::int16_t fileTypeId);

  // The 328 bytes VwGetData hands out now.
  std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> SaveBlock() const;
  ProcRecord* proc() const { return host.proc(); }

  MemoryFile file;
  RecordingHost host;
  FileIdInfo info{};
  std::int16_t result = 0;  // VwStreamOpen's answer
};

// regionFlags bits as the SaveBlock stores them: lines still due, and a
// region whose close is owed.
namespace region {
inline constexpr std::uint16_t kClosePending = 1;
inline constexpr std::uint16_t kHeader1 = 2;
inline constexpr std::uint16_t kHeader2 = 4;
inline constexpr std::uint16_t kFooter1 = 8;
inline constexpr std::uint16_t kFooter2 = 16;
}  // namespace region

// What a byte fetch delivers once the data has ended.
inline constexpr std::uint16_t kFetchPastEnd = 0xFFFF;

// The 328 SaveBlock bytes a test expects, written from named fields at their
// fixed offsets (independently of the filter's own record type). Fields not
// set stay 0. tabColumns and tabKinds are written verbatim from entry 0 on,
// so a -1 terminator is listed where the test expects it.
struct SaveBlockImage {
  std::uint32_t textOffset = 0;
  std::int16_t leftMargin = 0;
  std::int16_t rightMargin = 0;
  std::int16_t lastIndent = 0;
  std::uint16_t regionFlags = 0;
  std::int16_t tabCount = 0;
  std::uint8_t attrBits = 0;
  std::uint8_t regionAttrBits = 0;
  std::uint8_t firstLine = 0;
  std::uint8_t spacingState = 0;
  std::uint8_t inRegion = 0;
  std::uint8_t charHeight = 0;
  std::vector<std::int16_t> tabColumns;  // at most 100
  std::vector<std::uint8_t> tabKinds;    // at most 100

  std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> Bytes() const;
};

// EXPECT_TRUE(SameSaveBlock(doc.SaveBlock(), image.Bytes())) lists the
// differing offsets by field name on failure.
::testing::AssertionResult SameSaveBlock(
    const std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE>& actual,
    const std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE>& expected);

// Calls VwStreamRead until the host has seen OutBreak(2,0), at most maxReads
// times; returns the number of reads made, or records a test failure and
// returns -1 when the document end never came.
int ReadAll(RecordingHost& host, int maxReads = 10000);
