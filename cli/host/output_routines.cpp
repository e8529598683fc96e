// One template makes the routine of every output slot.
#include "host/output_routines.h"

#include <functional>
#include <type_traits>

#include "host/save_block.h"

namespace pfsconv {
namespace {

enum class Weight { Call, Content };

// The routine of one slot, of the slot's own type: Args are the slot's
// arguments before the two host words. Tab and Break go to the context,
// which adapts them; every other call goes straight to the output.
template <typename... Args>
struct Routine {
  template <auto Method, Weight weight>
  static std::int32_t Call(Args... args, VwHostWord user1, VwHostWord /*user2*/) {
    OutputContext& context = *reinterpret_cast<OutputContext*>(user1);
    ++context.calls;
    if constexpr (weight == Weight::Content) ++context.content;
    context.PassChars();
    if constexpr (std::is_invocable_v<decltype(Method), OutputContext&, Args...>) {
      return std::invoke(Method, context, args...);
    } else {
      std::invoke(Method, *context.output, args...);
      return 0;
    }
  }
};

using One = Routine<std::int32_t>;
using Two = Routine<std::int32_t, std::int32_t>;
using Three = Routine<std::int32_t, std::int32_t, std::int32_t>;
using Four = Routine<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
using None = Routine<>;

// Through void(*)(void), the generic function pointer type, as the slot table
// wants; Fn, the slot's type, checks that the routine fits the slot.
template <typename Fn>
VwSoRoutine AsSo(Fn fn) {
  return reinterpret_cast<VwSoRoutine>(reinterpret_cast<void (*)()>(fn));
}

// What a held character cannot do in the few instructions it is worth: a
// character that is no byte (a header line that ran past the end of the
// file) goes on alone, in its place; one that finds the room full passes
// the others on first.
[[gnu::noinline]] std::int32_t CharAfterHeld(std::int32_t ch, OutputContext& context) {
  context.PassChars();
  if (static_cast<std::uint32_t>(ch) > 0xff) {
    ++context.calls;
    ++context.content;
    context.output->Char(ch);
    return 0;
  }
  context.held[context.heldCount++] = static_cast<std::uint8_t>(ch);
  return 0;
}

// Counted when they are passed on, which is before the read ends.
std::int32_t HeldChar(std::int32_t ch, VwHostWord user1, VwHostWord /*user2*/) {
  OutputContext& context = *reinterpret_cast<OutputContext*>(user1);
  const std::size_t held = context.heldCount;
  if (static_cast<std::uint32_t>(ch) > 0xff || held == OutputContext::kHeldChars) [[unlikely]] {
    return CharAfterHeld(ch, context);
  }
  context.held[held] = static_cast<std::uint8_t>(ch);
  context.heldCount = held + 1;
  return 0;
}

}  // namespace

std::int32_t OutputContext::Tab(const TabStopRecord* stop) {
  if (stop != nullptr) output->Tab(*stop);
  return 0;
}

std::int32_t OutputContext::Break(std::int32_t kind, std::int32_t zero) {
  std::int32_t answer = kind == VW_BREAK_PARAGRAPH && stopAtParagraphs ? 1 : 0;
  if (kind == VW_BREAK_DOCUMENT && !documentEnded) {
    documentEnded = true;
    endedByExhaustion = inputExhausted != nullptr && *inputExhausted;
  }
  if (getData != nullptr && (kind == VW_BREAK_PARAGRAPH || kind == VW_BREAK_DOCUMENT)) {
    std::uint8_t block[VW_SAVE_BLOCK_SIZE];
    getData(block, proc);
    output->MarginsAtBreak(SavedWord(block, kSavedLeftMarginAt) * VW_TWIPS_PER_COLUMN,
                           SavedWord(block, kSavedRightMarginAt) * VW_TWIPS_PER_COLUMN);
  }
  output->Break(kind, zero, answer);
  return answer;
}

void SetOutputRoutines(decltype(&VwSetSoRtn) set, ProcRecord* proc) {
  using W = Weight;
  using O = FilterOutput;
  set(VW_OUT_CHAR, AsSo<OutCharFn>(HeldChar), proc);
  set(VW_OUT_CHAR_KIND, AsSo<OutCharKindFn>(Two::Call<&O::CharKind, W::Content>), proc);
  set(VW_OUT_MARK, AsSo<OutMarkFn>(Two::Call<&O::Mark, W::Content>), proc);
  set(VW_OUT_ATTR, AsSo<OutAttrFn>(Two::Call<&O::Attr, W::Call>), proc);
  set(VW_OUT_HEIGHT, AsSo<OutHeightFn>(One::Call<&O::Height, W::Call>), proc);
  set(VW_OUT_ALIGN, AsSo<OutAlignFn>(One::Call<&O::Align, W::Call>), proc);
  set(VW_OUT_INDENTS, AsSo<OutIndentsFn>(Three::Call<&O::Indents, W::Call>), proc);
  set(VW_OUT_TABS_BEGIN, AsSo<OutTabsBeginFn>(None::Call<&O::TabsBegin, W::Call>), proc);
  set(VW_OUT_TABS_END, AsSo<OutTabsEndFn>(None::Call<&O::TabsEnd, W::Call>), proc);
  set(VW_OUT_TAB, AsSo<OutTabFn>(Routine<const TabStopRecord*>::Call<&OutputContext::Tab, W::Call>),
      proc);
  set(VW_OUT_MARGINS, AsSo<OutMarginsFn>(Two::Call<&O::Margins, W::Call>), proc);
  set(VW_OUT_REGION, AsSo<OutRegionFn>(Two::Call<&O::Region, W::Content>), proc);
  set(VW_OUT_BREAK, AsSo<OutBreakFn>(Two::Call<&OutputContext::Break, W::Content>), proc);
  set(VW_OUT_SECTION_KIND, AsSo<OutSectionKindFn>(One::Call<&O::SectionKind, W::Call>), proc);
  set(VW_OUT_SPACING, AsSo<OutSpacingFn>(Four::Call<&O::Spacing, W::Call>), proc);
}

}  // namespace pfsconv
