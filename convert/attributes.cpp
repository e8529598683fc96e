// Attribute bits from the documents' attribute bytes, and their switches to the host.
#include "convert/attributes.h"

#include <array>
#include <bit>
#include <iterator>

#include "interface/output.h"

namespace {

struct AttrSwitch {
  std::uint8_t bit;
  std::int32_t hostAttribute;
};

// The order in which changes go to the host.
constexpr AttrSwitch kChangeOrder[] = {
    {kAttrUnderline, VW_ATTR_UNDERLINE}, {kAttrItalic, VW_ATTR_ITALIC},
    {kAttrBold, VW_ATTR_BOLD},           {kAttrSuperscript, VW_ATTR_SUPERSCRIPT},
    {kAttrSubscript, VW_ATTR_SUBSCRIPT},
};

// For each set of differing attribute bits, the same set as positions in
// kChangeOrder.
constexpr std::array<std::uint8_t, 32> BuildDifferInChangeOrder() {
  std::array<std::uint8_t, 32> table{};
  for (unsigned differ = 0; differ < 32; ++differ) {
    for (unsigned i = 0; i < std::size(kChangeOrder); ++i) {
      if (differ & kChangeOrder[i].bit) table[differ] |= static_cast<std::uint8_t>(1u << i);
    }
  }
  return table;
}
constexpr std::array<std::uint8_t, 32> kDifferInChangeOrder = BuildDifferInChangeOrder();

// The order in which the full state goes to the host at the start of a read.
constexpr AttrSwitch kAllOrder[] = {
    {kAttrBold, VW_ATTR_BOLD},
    {kAttrUnderline, VW_ATTR_UNDERLINE},
    {kAttrItalic, VW_ATTR_ITALIC},
    {kAttrSubscript, VW_ATTR_SUBSCRIPT},
    {kAttrSuperscript, VW_ATTR_SUPERSCRIPT},
};

}  // namespace

std::int16_t SendAllAttributes(ProcRecord* proc) {
  for (const AttrSwitch& a : kAllOrder)
    OutAttr(proc, a.hostAttribute, (proc->attrBits & a.bit) ? 1 : 0);
  return 0;
}

std::int16_t SwitchAttributes(std::uint8_t wanted, ProcRecord* proc) {
  // Only the attributes that differ are visited, in the order of kChangeOrder.
  std::uint32_t differ = kDifferInChangeOrder[(wanted ^ proc->attrBits) & kAttrAll];
  while (differ != 0) {
    const AttrSwitch& a = kChangeOrder[std::countr_zero(differ)];
    differ &= differ - 1;
    const bool want = (wanted & a.bit) != 0;
    // The record already holds the new state when the host hears of it.
    proc->attrBits = static_cast<std::uint8_t>(proc->attrBits ^ a.bit);
    OutAttr(proc, a.hostAttribute, want ? 1 : 0);
  }
  return 0;
}
