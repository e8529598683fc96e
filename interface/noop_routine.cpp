// The do-nothing routine of each slot type, in every slot the host leaves empty.
#include "interface/noop_routine.h"

#include "interface/output.h"

namespace {

// SlotRoutine casts a stored pointer back to the slot's own type before the call, so each of these
// signatures must match its slot's type exactly, with the two host words last.
std::int32_t NoOpChar(std::int32_t, VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOpTwo(std::int32_t, std::int32_t, VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOpIndents(std::int32_t, std::int32_t, std::int32_t, VwHostWord, VwHostWord) {
  return 0;
}
std::int32_t NoOpNone(VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOpTab(const TabStopRecord*, VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOpSpacing(std::int32_t, std::int32_t, std::int32_t, std::int32_t, VwHostWord,
                         VwHostWord) {
  return 0;
}

template <typename Fn>
VwSoRoutine Generic(Fn fn) {
  return FunctionCast<VwSoRoutine>(fn);
}

}  // namespace

// Slots share a no-op when their argument lists agree. A fixed argument counts too: OutMark always
// adds 0 and OutRegion adds 3, so both slots need the two-value form.
VwSoRoutine NoOpRoutine(int slot) {
  switch (slot) {
    case VW_OUT_CHAR:
    case VW_OUT_HEIGHT:
    case VW_OUT_ALIGN:
    case VW_OUT_SECTION_KIND:
      return Generic(&NoOpChar);
    case VW_OUT_CHAR_KIND:
    case VW_OUT_MARK:
    case VW_OUT_ATTR:
    case VW_OUT_MARGINS:
    case VW_OUT_REGION:
    case VW_OUT_BREAK:
      return Generic(&NoOpTwo);
    case VW_OUT_INDENTS:
      return Generic(&NoOpIndents);
    case VW_OUT_TABS_BEGIN:
    case VW_OUT_TABS_END:
      return Generic(&NoOpNone);
    case VW_OUT_TAB:
      return Generic(&NoOpTab);
    case VW_OUT_SPACING:
      return Generic(&NoOpSpacing);
    // Slots without a wrapper in output.h land here, so VwLocalUp leaves no slot null.
    default:  // never called by the filter
      return Generic(&NoOpNone);
  }
}
