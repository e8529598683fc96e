// The fixed header of layouts 1 to 5: margins, tab ruler, header and footer settings.
#include "open/read_header_layouts1to5.h"

#include "input/file_buffer.h"
#include "interface/proc_record.h"
#include "open/read_line_lengths.h"

namespace {

constexpr int kRulerEntries = 78;
// The merged table keeps one entry fewer than the ruler has, for its -1.
constexpr int kMaxMerged = kRulerEntries;
constexpr std::uint16_t kLeftCode = 15;
constexpr std::uint16_t kDecimalCode = 16;
constexpr std::uint32_t kLineLengthOffsets[4] = {328, 402, 484, 558};

// n passes of adjacent exchanges; equal columns never swap, so duplicates stay together.
void ExchangeSort(std::int16_t* list, int n) {
  // Each pass carries the largest remaining column to the end, so n passes are enough for n
  // columns; with n of 0 or 1 nothing is compared.
  for (int pass = 0; pass < n; ++pass) {
    for (int j = 0; j + 1 < n; ++j) {
      if (list[j + 1] < list[j]) {
        std::int16_t held = list[j];
        list[j] = list[j + 1];
        list[j + 1] = held;
      }
    }
  }
}

// Only the low byte decides, and any value other than centre or right falls back to left.
std::uint8_t AlignmentFromWord(std::uint16_t word) {
  switch (word & 0xFF) {
    case kAlignCentre:
      return kAlignCentre;
    case kAlignRight:
      return kAlignRight;
    default:
      return kAlignLeft;
  }
}

// Must be entered with the buffer at offset 14, just past the margin words at 10 and 12. The 78
// code words from 16 and the 78 column words from 172 end at 328, the first line-length offset.
void ReadTabRuler(ProcRecord* proc) {
  FileBuffer* fb = proc->fileBuffer;
  ReadWord(fb);  // the word at 14 carries nothing the filter uses
  std::uint16_t codes[kRulerEntries];
  for (std::uint16_t& code : codes) {
    code = FetchByte(fb);
    SkipBytes(fb, 1);
  }
  std::int16_t left[kRulerEntries];
  std::int16_t decimal[kRulerEntries];
  int leftCount = 0;
  int decimalCount = 0;
  for (std::uint16_t code : codes) {
    // The column is read whatever the code is, because codes and columns pair up by position;
    // skipping one would shift all later pairs.
    std::int16_t column = static_cast<std::int16_t>(ReadWord(fb));
    if (code == kDecimalCode) decimal[decimalCount++] = column;
    if (code == kLeftCode) left[leftCount++] = column;
  }
  // MergeTabLists compares only the heads of the lists, so both must be ascending first.
  ExchangeSort(left, leftCount);
  ExchangeSort(decimal, decimalCount);
  MergeTabLists(leftCount, decimalCount, left, decimal, proc);
}

}  // namespace

// Takes the smaller head each time: left {5, 20} with decimal {5, 12} gives 5 decimal, 5 left, 12
// decimal, 20 left, then -1, with tabCount 4.
std::int16_t MergeTabLists(int leftCount, int decimalCount, const std::int16_t* left,
                           const std::int16_t* decimal, ProcRecord* proc) {
  int i = 0;
  int j = 0;
  int k = 0;
  while (j < leftCount && k < decimalCount && i < kMaxMerged) {
    if (decimal[k] <= left[j]) {
      proc->tabColumns[i] = decimal[k++];
      proc->tabKinds[i] = kTabKindDecimal;
    } else {
      proc->tabColumns[i] = left[j++];
      proc->tabKinds[i] = 0;
    }
    ++i;
  }
  for (; j < leftCount && i < kMaxMerged; ++i) {
    proc->tabColumns[i] = left[j++];
    proc->tabKinds[i] = 0;
  }
  for (; k < decimalCount && i < kMaxMerged; ++i) {
    proc->tabColumns[i] = decimal[k++];
    proc->tabKinds[i] = kTabKindDecimal;
  }
  // A full table gives up its 78th stop so that the -1 still fits.
  if (i == kMaxMerged) i = kMaxMerged - 1;
  proc->tabColumns[i] = -1;
  proc->tabCount = static_cast<std::int16_t>(i);
  return 0;
}

std::int16_t ReadHeaderLayouts1To5(ProcRecord* proc) {
  FileBuffer* fb = proc->fileBuffer;
  std::uint8_t layout = proc->layoutCode;
  proc->headerAttrBits = 0;
  proc->footerAttrBits = 0;

  if (layout == kLayoutProWrite2) {
    // Layout 5 stores neither margins nor a ruler; its page runs from column 10 to 70.
    proc->leftMargin = 9;
    proc->rightMargin = 69;
  } else {
    BufferSeek(fb, 10);
    // Margins are stored 1-based, so a stored 10 becomes 9.
    proc->leftMargin = static_cast<std::int16_t>(ReadWord(fb) - 1);
    proc->rightMargin = static_cast<std::int16_t>(ReadWord(fb) - 1);
    ReadTabRuler(proc);
  }

  ReadLineLengths(kLineLengthOffsets, proc);

  if (layout == kLayoutWriteA) {
    proc->headerAlign = kAlignCentre;
    proc->footerAlign = kAlignCentre;
    return 0;
  }
  BufferSeek(fb, 822);
  proc->headerAlign = AlignmentFromWord(ReadWord(fb));
  proc->footerAlign = AlignmentFromWord(ReadWord(fb));
  // These layouts end here, so their attribute bits keep the 0 set at the top.
  if (layout == kLayoutWriteB || layout == kLayoutWritingAssistant) return 0;

  BufferSeek(fb, 828);
  proc->headerAttrBits = static_cast<std::uint8_t>(FetchByte(fb) & 0xFF);
  SkipBytes(fb, 1);
  proc->footerAttrBits = static_cast<std::uint8_t>(FetchByte(fb) & 0xFF);
  return 0;
}
