// Calls on the host's output routines. Each slot holds a routine of the
// slot's own type, stored as the generic VwSoRoutine and converted back here.
#pragma once

#include <cstdint>

#include "interface/proc_record.h"

// Function pointers travel through void (*)(void), the one type the
// compiler accepts as a go-between for any other.
template <typename To, typename From>
inline To FunctionCast(From fn) {
  return reinterpret_cast<To>(reinterpret_cast<void (*)(void)>(fn));
}

template <typename Fn>
inline Fn SlotRoutine(const ProcRecord* proc, int slot) {
  return FunctionCast<Fn>(proc->routines[slot - 1]);
}

inline std::int32_t OutChar(ProcRecord* p, std::int32_t ch) {
  return SlotRoutine<OutCharFn>(p, VW_OUT_CHAR)(ch, p->user1, p->user2);
}
inline std::int32_t OutCharKind(ProcRecord* p, std::int32_t ch, std::int32_t kind) {
  return SlotRoutine<OutCharKindFn>(p, VW_OUT_CHAR_KIND)(ch, kind, p->user1, p->user2);
}
inline std::int32_t OutMark(ProcRecord* p, std::int32_t code) {
  return SlotRoutine<OutMarkFn>(p, VW_OUT_MARK)(code, 0, p->user1, p->user2);
}
inline std::int32_t OutAttr(ProcRecord* p, std::int32_t attribute, std::int32_t state) {
  return SlotRoutine<OutAttrFn>(p, VW_OUT_ATTR)(attribute, state, p->user1, p->user2);
}
inline std::int32_t OutHeight(ProcRecord* p, std::int32_t height) {
  return SlotRoutine<OutHeightFn>(p, VW_OUT_HEIGHT)(height, p->user1, p->user2);
}
inline std::int32_t OutAlign(ProcRecord* p, std::int32_t alignment) {
  return SlotRoutine<OutAlignFn>(p, VW_OUT_ALIGN)(alignment, p->user1, p->user2);
}
inline std::int32_t OutIndents(ProcRecord* p, std::int32_t left, std::int32_t second,
                               std::int32_t firstLine) {
  return SlotRoutine<OutIndentsFn>(p, VW_OUT_INDENTS)(left, second, firstLine, p->user1, p->user2);
}
inline std::int32_t OutTabsBegin(ProcRecord* p) {
  return SlotRoutine<OutTabsBeginFn>(p, VW_OUT_TABS_BEGIN)(p->user1, p->user2);
}
inline std::int32_t OutTabsEnd(ProcRecord* p) {
  return SlotRoutine<OutTabsEndFn>(p, VW_OUT_TABS_END)(p->user1, p->user2);
}
inline std::int32_t OutTab(ProcRecord* p, const TabStopRecord* stop) {
  return SlotRoutine<OutTabFn>(p, VW_OUT_TAB)(stop, p->user1, p->user2);
}
inline std::int32_t OutMargins(ProcRecord* p, std::int32_t left, std::int32_t right) {
  return SlotRoutine<OutMarginsFn>(p, VW_OUT_MARGINS)(left, right, p->user1, p->user2);
}
inline std::int32_t OutRegion(ProcRecord* p, std::int32_t region) {
  return SlotRoutine<OutRegionFn>(p, VW_OUT_REGION)(region, 3, p->user1, p->user2);
}
// Only the answer after kind 1 is examined, and only its low 16 bits.
inline std::int16_t OutBreak(ProcRecord* p, std::int32_t kind) {
  return static_cast<std::int16_t>(
      SlotRoutine<OutBreakFn>(p, VW_OUT_BREAK)(kind, 0, p->user1, p->user2));
}
inline std::int32_t OutSectionKind(ProcRecord* p, std::int32_t kind) {
  return SlotRoutine<OutSectionKindFn>(p, VW_OUT_SECTION_KIND)(kind, p->user1, p->user2);
}
inline std::int32_t OutSpacing(ProcRecord* p, std::int32_t spacing) {
  return SlotRoutine<OutSpacingFn>(p, VW_OUT_SPACING)(1, spacing, 0, 0, p->user1, p->user2);
}

// Margins go to the host in twips.
inline void SendMargins(ProcRecord* p) {
  OutMargins(p, p->leftMargin * VW_TWIPS_PER_COLUMN, p->rightMargin * VW_TWIPS_PER_COLUMN);
}
