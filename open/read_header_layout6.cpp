// The fixed header of First Choice documents: margins, lines, styles, tab stops.
#include "open/read_header_layout6.h"

#include "input/file_buffer.h"
#include "interface/proc_record.h"
#include "open/read_line_lengths.h"

namespace {

constexpr std::uint32_t kLineLengthOffsets[4] = {28, 110, 192, 274};
constexpr int kBitmapBytes = 31;
constexpr int kColumnTableBytes = 99;
// One entry of the table is kept for the -1 that ends it.
constexpr int kMaxStops = kTabTableSize - 1;

std::uint8_t AlignmentFromLetter(std::uint16_t fetched) {
  switch (fetched & 0xFF) {
    case 'C':
      return kAlignCentre;
    case 'R':
      return kAlignRight;
    default:
      return kAlignLeft;
  }
}

std::uint8_t StyleFromLetters(FileBuffer* fb) {
  std::uint8_t bits = 0;
  for (int i = 0; i < 2; ++i) {
    std::uint16_t letter = FetchByte(fb);
    if (letter == 'U') bits |= 1;
    if (letter == 'B') bits |= 2;
  }
  return bits;
}

// A damaged bitmap can mark up to 248 columns; the stops beyond the 99th are dropped.
void AppendStop(ProcRecord* proc, int column) {
  if (proc->tabCount >= kMaxStops) return;
  proc->tabColumns[proc->tabCount] = static_cast<std::int16_t>(column);
  proc->tabKinds[proc->tabCount] = 0;
  ++proc->tabCount;
}

}  // namespace

std::int16_t ReadHeaderLayout6(ProcRecord* proc) {
  FileBuffer* fb = proc->fileBuffer;
  proc->leftMargin = static_cast<std::int16_t>(ReadWord(fb) - 1);
  proc->rightMargin = static_cast<std::int16_t>(ReadWord(fb) - 1);
  SkipBytes(fb, 5);
  std::uint16_t generationChar = 0;
  for (int offset = 9; offset <= 20; ++offset) {
    std::uint16_t byte = FetchByte(fb);
    if (offset == 18) generationChar = byte;
  }

  ReadLineLengths(kLineLengthOffsets, proc);

  BufferSeek(fb, 356);
  proc->headerAlign = AlignmentFromLetter(FetchByte(fb));
  proc->footerAlign = AlignmentFromLetter(FetchByte(fb));
  SkipBytes(fb, 1);
  proc->footerAttrBits |= StyleFromLetters(fb);
  SkipBytes(fb, 2);
  proc->headerAttrBits |= StyleFromLetters(fb);
  SkipBytes(fb, 1);

  proc->tabCount = 0;
  if (proc->generation == kGeneration2 && generationChar != '2') {
    // Without the "2" mark a generation-2 header holds one byte per column, not a bitmap.
    for (int column = 0; column < kColumnTableBytes; ++column) {
      if ((FetchByte(fb) & 1) != 0) AppendStop(proc, column);
    }
  } else {
    for (int b = 0; b < kBitmapBytes; ++b) {
      std::uint16_t byte = FetchByte(fb);
      for (int bit = 0; bit < 8; ++bit) {
        if ((byte >> bit & 1) != 0) AppendStop(proc, 8 * b + bit);
      }
    }
  }
  proc->tabColumns[proc->tabCount] = -1;
  return 0;
}
