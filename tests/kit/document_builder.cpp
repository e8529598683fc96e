/*
 * Turns a DocumentSpec into the bytes of a document file, opens such files through a recording
 * host and checks the reader's saved state. Build picks one of two header formats, fills the fixed
 * fields of a zeroed header and appends the body. OpenedDocument builds, attaches and opens in one
 * step; ReadAll then drives the reads until the end-of-document call shows up. SaveBlockImage lays
 * out an expected state that SameSaveBlock compares byte by byte.
 */
#include "kit/document_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::size_t kRulerEntries = 78;
constexpr std::size_t kHeaderSize15 = 1024;
constexpr std::size_t kHeaderSize6 = 512;
constexpr std::size_t kBitmapColumns = 248;
constexpr std::size_t kColumnTableColumns = 99;

// Writing past the end grows the file and fills the gap with zeros, so a wrong offset lengthens
// the file instead of failing.
void Put(ByteVec& file, std::size_t offset, std::uint8_t byte) {
  if (offset >= file.size()) file.resize(offset + 1, 0);
  file[offset] = byte;
}

// Low byte first: 0x1234 is stored as 34 12.
void PutWord(ByteVec& file, std::size_t offset, std::uint16_t word) {
  Put(file, offset, static_cast<std::uint8_t>(word & 0xFF));
  Put(file, offset + 1, static_cast<std::uint8_t>(word >> 8));
}

void PutText(ByteVec& file, std::size_t offset, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    Put(file, offset + i, static_cast<std::uint8_t>(text[i]));
  }
}

// A line is its length byte and the text right behind it, up to the next field.
void PutLine(ByteVec& file, std::size_t lengthOffset, std::size_t nextField,
             const std::string& text) {
  // One byte of the field goes to the length. With fields at 100 and 150, for example, 49
  // characters fit; a longer text throws before it can run into the next field.
  std::size_t room = nextField - lengthOffset - 1;
  if (text.size() > room) {
    throw std::invalid_argument("header or footer line longer than its field: " + text);
  }
  Put(file, lengthOffset, static_cast<std::uint8_t>(text.size()));
  PutText(file, lengthOffset + 1, text);
}

std::uint16_t AlignWord(Align a) {
  switch (a) {
    case Align::Centre:
      return 0;
    case Align::Right:
      return 2;
    case Align::Left:
      break;
  }
  // Left arrives here through its break, as does a value outside the enum.
  return 1;
}

std::uint8_t AlignLetter(Align a) {
  switch (a) {
    case Align::Centre:
      return 'C';
    case Align::Right:
      return 'R';
    case Align::Left:
      break;
  }
  return 'L';
}

// Two letter positions, underline first, with a space for off. Other style bits have no letter
// here and are not stored.
void PutStyleLetters(ByteVec& file, std::size_t offset, std::uint8_t style) {
  Put(file, offset, (style & kStyleUnderline) != 0 ? 'U' : ' ');
  Put(file, offset + 1, (style & kStyleBold) != 0 ? 'B' : ' ');
}

ByteVec BuildLayouts1To5(const DocumentSpec& d) {
  // The fixed fields must all lie within these bytes and be written first, because the rest is
  // appended at the end of the file. A field beyond them would lengthen the file and push the body
  // back.
  ByteVec file(kHeaderSize15, 0);
  PutWord(file, 10, d.leftMargin);
  PutWord(file, 12, d.rightMargin);
  if (d.tabs.size() > kRulerEntries) throw std::invalid_argument("more than 78 ruler entries");
  for (std::size_t i = 0; i < d.tabs.size(); ++i) {
    Put(file, offsets::kRuler + 2 * i, d.tabs[i].code);
    PutWord(file, offsets::kRulerColumns + 2 * i, d.tabs[i].column);
  }
  const auto& len = offsets::kLineLengths15;
  PutLine(file, len[0], len[1], d.header1);
  PutLine(file, len[1], len[2], d.header2);
  PutLine(file, len[2], len[3], d.footer1);
  PutLine(file, len[3], offsets::kSignature15, d.footer2);
  // The field has a fixed width and no length byte, so shorter names need padding, as in "IBM   ".
  if (d.signature.size() != 6) throw std::invalid_argument("signature must be 6 bytes");
  PutText(file, offsets::kSignature15, d.signature);
  Put(file, offsets::kVersion15, static_cast<std::uint8_t>(d.version));
  PutWord(file, offsets::kAlignWords, AlignWord(d.headerAlign));
  PutWord(file, offsets::kAlignWords + 2, AlignWord(d.footerAlign));
  Put(file, offsets::kHeaderStyle15, d.headerStyle);
  Put(file, offsets::kFooterStyle15, d.footerStyle);
  file.insert(file.end(), d.beforeMark.begin(), d.beforeMark.end());
  if (d.writeMark) file.push_back(12);
  file.insert(file.end(), d.body.begin(), d.body.end());
  return file;
}

ByteVec BuildLayout6(const DocumentSpec& d) {
  ByteVec file(kHeaderSize6, 0);
  PutWord(file, 0, d.leftMargin);
  PutWord(file, 2, d.rightMargin);
  PutText(file, offsets::kSignature6, "GERBILDOC");
  Put(file, offsets::kGeneration6, static_cast<std::uint8_t>(d.generation));
  const auto& len = offsets::kLineLengths6;
  PutLine(file, len[0], len[1], d.header1);
  PutLine(file, len[1], len[2], d.header2);
  PutLine(file, len[2], len[3], d.footer1);
  PutLine(file, len[3], offsets::kAlignLetters6, d.footer2);
  Put(file, offsets::kAlignLetters6, AlignLetter(d.headerAlign));
  Put(file, offsets::kAlignLetters6 + 1, AlignLetter(d.footerAlign));
  PutStyleLetters(file, offsets::kFooterStyle6, d.footerStyle);
  PutStyleLetters(file, offsets::kHeaderStyle6, d.headerStyle);
  bool bitmap = d.generation == '3' || d.generation == '2';
  for (const Tab& t : d.tabs) {
    if (bitmap) {
      if (t.column >= kBitmapColumns) throw std::invalid_argument("bitmap column past 247");
      // One bit per column, lowest bit first: column 35 sets bit 3 of byte 4. The |= keeps other
      // stops in the same byte and relies on the zeroed header. Only the column is stored in
      // layout 6, not the tab's code.
      file[offsets::kTabTable6 + t.column / 8] |= static_cast<std::uint8_t>(1u << (t.column % 8));
    } else {
      if (t.column >= kColumnTableColumns) throw std::invalid_argument("column table past 98");
      file[offsets::kTabTable6 + t.column] = 1;
    }
  }
  // The body follows the header directly; beforeMark and writeMark play no part in layout 6.
  file.insert(file.end(), d.body.begin(), d.body.end());
  return file;
}

}  // namespace

ByteVec Bytes(std::string_view text) { return ByteVec(text.begin(), text.end()); }

// Taking ints lets callers list values such as 0x82 without a cast; only the low eight bits are
// kept.
ByteVec Raw(std::initializer_list<int> bytes) {
  ByteVec v;
  for (int b : bytes) v.push_back(static_cast<std::uint8_t>(b));
  return v;
}

ByteVec Cat(std::initializer_list<ByteVec> pieces) {
  ByteVec v;
  for (const ByteVec& p : pieces) v.insert(v.end(), p.begin(), p.end());
  return v;
}

DocumentSpec Layout(int layout) {
  DocumentSpec d;
  d.layout = layout;
  switch (layout) {
    case 1:
    case 2:
      d.signature = "WRD PC";
      // Layouts 1 and 2 share a signature, so the version byte is what tells them apart.
      d.version = layout == 1 ? '1' : '2';
      break;
    case 3:
      d.signature = "IBM   ";
      break;
    case 4:
      d.signature = "TYPE 3";
      break;
    case 5:
      d.signature = "TYPE 4";
      break;
    default:
      throw std::invalid_argument("Layout() takes 1 to 5; use Layout6()");
  }
  return d;
}

DocumentSpec Layout6(char generation) {
  DocumentSpec d;
  d.layout = 6;
  d.generation = generation;
  return d;
}

ByteVec Build(const DocumentSpec& spec) {
  return spec.layout == 6 ? BuildLayout6(spec) : BuildLayouts1To5(spec);
}

// Overwrites in place, but goes through Put, so a patch that reaches past the end lengthens the
// file.
void Patch(ByteVec& file, std::size_t offset, const ByteVec& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) Put(file, offset + i, bytes[i]);
}

std::int16_t TypeIdFor(const DocumentSpec& spec) {
  switch (spec.layout) {
    case 1:
      return VW_TYPE_WRITE_A;
    case 2:
      return VW_TYPE_WRITE_B;
    case 3:
      return VW_TYPE_WRITING_ASSISTANT;
    case 4:
      return VW_TYPE_PRO_WRITE_1;
    case 5:
      return VW_TYPE_PRO_WRITE_2;
    default:
      return spec.generation == '3' ? VW_TYPE_FIRST_CHOICE_3 : VW_TYPE_FIRST_CHOICE_2;
  }
}

OpenedDocument::OpenedDocument(const DocumentSpec& spec)
    : OpenedDocument(Build(spec), TypeIdFor(spec)) {}

OpenedDocument::OpenedDocument(ByteVec bytes, std::int16_t fileTypeId) : file(std::move(bytes)) {
  // Attaches the member, not the parameter, whose contents have been moved out. This must come
  // before the open call, which is given the host's buffer. The outcome is only stored in result,
  // so a test can also examine an open that fails.
  host.Attach(file);
  result = VwStreamOpen(host.buffer(), fileTypeId, nullptr, &info, host.proc());
}

std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> OpenedDocument::SaveBlock() const {
  // Zeroed first, so that a byte VwGetData does not write has a known value.
  std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> block{};
  VwGetData(block.data(), host.proc());
  return block;
}

std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> SaveBlockImage::Bytes() const {
  // The columns take two bytes each from 20 and the kinds one byte each from 220, so a 101st
  // column would overwrite the first kind.
  if (tabColumns.size() > 100 || tabKinds.size() > 100) {
    throw std::invalid_argument("the tab table has 100 entries");
  }
  ByteVec b(VW_SAVE_BLOCK_SIZE, 0);
  // The offset is stored as two words, low word first: 0x00012345 becomes 45 23 01 00.
  PutWord(b, 0, static_cast<std::uint16_t>(textOffset & 0xFFFF));
  PutWord(b, 2, static_cast<std::uint16_t>(textOffset >> 16));
  PutWord(b, 4, static_cast<std::uint16_t>(leftMargin));
  PutWord(b, 6, static_cast<std::uint16_t>(rightMargin));
  PutWord(b, 8, static_cast<std::uint16_t>(lastIndent));
  PutWord(b, 10, regionFlags);
  // The count is written as given, not derived from the lists, so a test must set both. Nothing is
  // written from byte 320 on, which leaves documentEnded zero.
  PutWord(b, 12, static_cast<std::uint16_t>(tabCount));
  b[14] = attrBits;
  b[15] = regionAttrBits;
  b[16] = firstLine;
  b[17] = spacingState;
  b[18] = inRegion;
  b[19] = charHeight;
  for (std::size_t i = 0; i < tabColumns.size(); ++i) {
    PutWord(b, 20 + 2 * i, static_cast<std::uint16_t>(tabColumns[i]));
  }
  for (std::size_t i = 0; i < tabKinds.size(); ++i) b[220 + i] = tabKinds[i];
  std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE> out{};
  std::copy(b.begin(), b.end(), out.begin());
  return out;
}

namespace {

std::string SaveBlockField(std::size_t offset) {
  struct Field {
    std::size_t start;
    const char* name;
  };
  static constexpr Field kFields[] = {
      {0, "textOffset"},   {4, "leftMargin"},    {6, "rightMargin"},     {8, "lastIndent"},
      {10, "regionFlags"}, {12, "tabCount"},     {14, "attrBits"},       {15, "regionAttrBits"},
      {16, "firstLine"},   {17, "spacingState"}, {18, "inRegion"},       {19, "charHeight"},
      {20, "tabColumns"},  {220, "tabKinds"},    {320, "documentEnded"}, {321, "reserved"},
  };
  // The last field that starts at or before the offset wins, so kFields must stay in ascending
  // order. Byte 27 gives tabColumns[3], since (27 - 20) / 2 is 3, and byte 225 gives tabKinds[5].
  const Field* found = &kFields[0];
  for (const Field& f : kFields) {
    if (f.start <= offset) found = &f;
  }
  std::string name = found->name;
  if (found->start == 20) name += "[" + std::to_string((offset - 20) / 2) + "]";
  if (found->start == 220) name += "[" + std::to_string(offset - 220) + "]";
  return name;
}

}  // namespace

::testing::AssertionResult SameSaveBlock(
    const std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE>& actual,
    const std::array<std::uint8_t, VW_SAVE_BLOCK_SIZE>& expected) {
  std::string differences;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      differences += "\n  byte " + std::to_string(i) + " (" + SaveBlockField(i) + "): got " +
                     std::to_string(actual[i]) + ", want " + std::to_string(expected[i]);
    }
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "SaveBlock differs:" << differences;
}

// Returns the number of the read after which OutBreak(2,0) was first found. The index looked
// carries over between reads, so each recorded call is examined once; it starts at 0, so calls
// recorded earlier count too. The limit stops a reader that does not finish: the test is marked as
// failed but goes on, and the caller gets -1.
int ReadAll(RecordingHost& host, int maxReads) {
  std::size_t looked = 0;
  for (int reads = 1; reads <= maxReads; ++reads) {
    VwStreamRead(host.buffer(), host.proc());
    for (; looked < host.calls.size(); ++looked) {
      if (host.calls[looked] == "OutBreak(2,0)") return reads;
    }
  }
  ADD_FAILURE() << "no OutBreak(2,0) after " << maxReads << " reads";
  return -1;
}
