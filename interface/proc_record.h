// The per-document instance record. Its first 328 bytes are the SaveBlock,
// which a host may copy out, keep on disk and copy back in a later process,
// so it holds no pointer and its byte layout is fixed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "pfsfilter.h"

static_assert(std::endian::native == std::endian::little,
              "the SaveBlock is stored little-endian byte for byte");

// Tab table capacity: 99 stops and the -1 that ends them.
inline constexpr int kTabTableSize = 100;
// tabKinds: a decimal stop is marked with the character it aligns on.
inline constexpr std::uint8_t kTabKindDecimal = '.';
inline constexpr std::size_t kSaveBlockSize = VW_SAVE_BLOCK_SIZE;
// Bytes VwStreamOpen clears as announced to the host (query 2); on a 32-bit
// build this is exactly where the routine slots begin.
inline constexpr std::size_t kClearedPrefix = 380;
inline constexpr int kSlotCount = VW_OUT_SLOT_COUNT;

// layoutCode: the family a document belongs to, told by its signature.
inline constexpr std::uint8_t kLayoutWriteA = 1;            // "WRD PC", version '1'
inline constexpr std::uint8_t kLayoutWriteB = 2;            // "WRD PC", version '2'
inline constexpr std::uint8_t kLayoutWritingAssistant = 3;  // "IBM   "
inline constexpr std::uint8_t kLayoutProWrite1 = 4;         // "TYPE 3"
inline constexpr std::uint8_t kLayoutProWrite2 = 5;         // "TYPE 4"
inline constexpr std::uint8_t kLayoutFirstChoice = 6;       // "GERBILDOC" at offset 9
// generation of a layout-6 document; 3 keeps its text in flagged lines.
inline constexpr std::int16_t kGeneration2 = 2;
inline constexpr std::int16_t kGeneration3 = 3;

// headerAlign and footerAlign, in the documents' own coding.
inline constexpr std::uint8_t kAlignCentre = 0;
inline constexpr std::uint8_t kAlignLeft = 1;
inline constexpr std::uint8_t kAlignRight = 2;

// regionFlags: only the five low bits carry meaning.
inline constexpr std::uint16_t kRegionClosePending = 1;
inline constexpr std::uint16_t kRegionHeader1 = 2;
inline constexpr std::uint16_t kRegionHeader2 = 4;
inline constexpr std::uint16_t kRegionFooter1 = 8;
inline constexpr std::uint16_t kRegionFooter2 = 16;
inline constexpr std::uint16_t kRegionMask = 31;

struct ProcRecord {
  // SaveBlock
  std::uint32_t textOffset;
  std::int16_t leftMargin;
  std::int16_t rightMargin;
  std::int16_t lastIndent;
  std::uint16_t regionFlags;
  std::int16_t tabCount;
  std::uint8_t attrBits;
  std::uint8_t regionAttrBits;
  std::uint8_t firstLine;
  std::uint8_t spacingState;
  std::uint8_t inRegion;
  std::uint8_t charHeight;
  std::int16_t tabColumns[kTabTableSize];
  std::uint8_t tabKinds[kTabTableSize];
  // Set once the document-end break has gone out; it travels with the
  // SaveBlock so that a block saved before the end resumes reading.
  std::uint8_t documentEnded;
  std::uint8_t saveReserved[7];
  // Fixed at open
  std::uint8_t layoutCode;
  std::uint32_t regionOffset[4];
  std::int16_t regionLength[4];
  FileBuffer* fileBuffer;
  std::uint8_t footerAttrBits;
  std::uint8_t headerAttrBits;
  std::uint8_t headerAlign;
  std::uint8_t footerAlign;
  std::int16_t generation;
  // Pads the cleared part to 380 bytes (32-bit) or to the next pointer (64-bit).
#if UINTPTR_MAX == 0xFFFFFFFFu
  std::uint8_t openReserved[14];
#else
  std::uint8_t openReserved[10];
#endif
  // Set by the host
  VwSoRoutine routines[kSlotCount];  // slot n is routines[n - 1]
  VwHostWord user1;
  VwHostWord user2;
#if UINTPTR_MAX == 0xFFFFFFFFu
  std::uint8_t tailReserved[4];
#endif
};

static_assert(offsetof(ProcRecord, textOffset) == 0);
static_assert(offsetof(ProcRecord, leftMargin) == 4);
static_assert(offsetof(ProcRecord, rightMargin) == 6);
static_assert(offsetof(ProcRecord, lastIndent) == 8);
static_assert(offsetof(ProcRecord, regionFlags) == 10);
static_assert(offsetof(ProcRecord, tabCount) == 12);
static_assert(offsetof(ProcRecord, attrBits) == 14);
static_assert(offsetof(ProcRecord, regionAttrBits) == 15);
static_assert(offsetof(ProcRecord, firstLine) == 16);
static_assert(offsetof(ProcRecord, spacingState) == 17);
static_assert(offsetof(ProcRecord, inRegion) == 18);
static_assert(offsetof(ProcRecord, charHeight) == 19);
static_assert(offsetof(ProcRecord, tabColumns) == 20);
static_assert(offsetof(ProcRecord, tabKinds) == 220);
static_assert(offsetof(ProcRecord, documentEnded) == 320);
static_assert(offsetof(ProcRecord, saveReserved) == 321);
static_assert(offsetof(ProcRecord, layoutCode) == kSaveBlockSize);
static_assert(offsetof(ProcRecord, routines) >= kClearedPrefix);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(ProcRecord, routines) == kClearedPrefix);
static_assert(sizeof(ProcRecord) == 652);
#endif

// Bytes that VwStreamOpen clears: everything before the routine slots.
inline constexpr std::size_t kOpenClearSize = offsetof(ProcRecord, routines);
