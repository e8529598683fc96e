// The tab table sent to the host as OutTab records.
#include "convert/tab_stops.h"

#include "interface/output.h"

std::int16_t SendTabStops(ProcRecord* proc) {
  OutTabsBegin(proc);
  // tabCount may come from a SaveBlock the host restored; the table bounds it too.
  const int count = proc->tabCount < kMaxStopsSent ? proc->tabCount : kMaxStopsSent;
  for (int i = 0; i < count; ++i) {
    TabStopRecord stop{};
    const bool decimal = proc->tabKinds[i] == kTabKindDecimal;
    stop.kind = decimal ? VW_TAB_DECIMAL : VW_TAB_LEFT;
    stop.alignChar = decimal ? kTabKindDecimal : 0;
    stop.third = 0;
    stop.position = static_cast<std::int32_t>(proc->tabColumns[i]) * VW_TWIPS_PER_COLUMN;
    OutTab(proc, &stop);
  }
  OutTabsEnd(proc);
  return 0;
}
