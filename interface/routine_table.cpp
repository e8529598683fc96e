// VwGetRtns: the table of entry points a host learns first.
#include <cstdint>

#include "pfsfilter.h"

namespace {

// Erases the entry point's signature so that all fit one table; a caller has to convert the
// pointer back to its real type before calling.
template <typename Fn>
VwRoutine Entry(Fn fn) {
  return reinterpret_cast<VwRoutine>(fn);
}

// Hosts that ask for 19 routines or more also learn VwDoSpecial.
constexpr std::uint16_t kCountWithDoSpecial = 19;

}  // namespace

// Routine numbers start at 1, hence the - 1 on each index. The count guards only VwDoSpecial: the
// other slots are written even when count is 0, so the table must have room for them.
extern "C" PFS_API int32_t VwGetRtns(FilterRoutineTable* table, uint16_t count) {
  VwRoutine* slot = table->slot;
  slot[VW_RTN_STREAM_OPEN - 1] = Entry(&VwStreamOpen);
  slot[VW_RTN_STREAM_SECTION - 1] = Entry(&VwStreamSection);
  slot[VW_RTN_STREAM_READ - 1] = Entry(&VwStreamRead);
  slot[VW_RTN_STREAM_TELL - 1] = Entry(&VwStreamTell);
  slot[VW_RTN_STREAM_SEEK - 1] = Entry(&VwStreamSeek);
  slot[VW_RTN_GET_INFO - 1] = Entry(&VwGetInfo);
  slot[VW_RTN_GET_DATA - 1] = Entry(&VwGetData);
  slot[VW_RTN_SET_DATA - 1] = Entry(&VwSetData);
  slot[VW_RTN_LOCAL_UP - 1] = Entry(&VwLocalUp);
  slot[VW_RTN_LOCAL_DOWN - 1] = Entry(&VwLocalDown);
  slot[VW_RTN_ALLOC_PROC - 1] = Entry(&VwAllocProc);
  slot[VW_RTN_FREE_PROC - 1] = Entry(&VwFreeProc);
  slot[VW_RTN_SET_USER - 1] = Entry(&VwSetUser);
  slot[VW_RTN_SET_SO_RTN - 1] = Entry(&VwSetSoRtn);
  slot[VW_RTN_STREAM_CLOSE - 1] = Entry(&VwStreamClose);
  // Routine numbers 16 and 17 have no entry point, and the nulls replace whatever the host's
  // memory held there.
  slot[15] = nullptr;
  slot[16] = nullptr;
  slot[VW_RTN_STREAM_READ_RECORD - 1] = Entry(&VwStreamReadRecord);
  // With a count of 18 this slot keeps its earlier contents and is not set to null.
  if (count >= kCountWithDoSpecial) slot[VW_RTN_DO_SPECIAL - 1] = Entry(&VwDoSpecial);
  return 0;
}
