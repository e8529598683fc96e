// The identification bytes of each layout, tried in turn.
#include "identify/signature.h"

#include "pfsfilter.h"

namespace pfsconv {
namespace {

// Compares fixed places in a file's first bytes with known texts and stops at the first that fits.
// The text at byte 9 is tried before those at byte 641, and for some of them a digit further on
// settles the version. Bytes past the end read as 255, which none of the texts contains, so a text
// cut off by the end of the file cannot match.
std::uint8_t At(const std::uint8_t* prefix, std::size_t size, std::size_t offset) {
  return offset < size ? prefix[offset] : 255;
}

bool Matches(const std::uint8_t* prefix, std::size_t size, std::size_t offset, const char* text) {
  for (std::size_t i = 0; text[i] != 0; ++i) {
    if (At(prefix, size, offset + i) != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

}  // namespace

Signature DetectSignature(const std::uint8_t* prefix, std::size_t size) {
  Signature s;
  auto found = [&](int layout, std::int16_t typeId, const char* text, std::uint32_t offset) {
    s.recognised = true;
    s.layout = layout;
    s.typeId = typeId;
    s.text = text;
    s.offset = offset;
    return s;
  };
  if (Matches(prefix, size, 9, "GERBILDOC")) {
    bool third = At(prefix, size, 18) == '3';
    // Anything but '3', even a missing byte, counts as generation 2.
    s.generation = third ? 3 : 2;
    return found(6, third ? VW_TYPE_FIRST_CHOICE_3 : VW_TYPE_FIRST_CHOICE_2, "GERBILDOC", 9);
  }
  for (const char* text : {"WRD PC", "TYPE 2"}) {
    if (!Matches(prefix, size, 641, text)) continue;
    std::uint8_t version = At(prefix, size, 649);
    if (version == '1') return found(1, VW_TYPE_WRITE_A, text, 641);
    if (version == '2') return found(2, VW_TYPE_WRITE_B, text, 641);
    // The text fits but the version is neither 1 nor 2, so no layout is named.
    return s;
  }
  if (Matches(prefix, size, 641, "IBM   "))
    return found(3, VW_TYPE_WRITING_ASSISTANT, "IBM   ", 641);
  if (Matches(prefix, size, 641, "TYPE 3")) return found(4, VW_TYPE_PRO_WRITE_1, "TYPE 3", 641);
  if (Matches(prefix, size, 641, "TYPE 4")) return found(5, VW_TYPE_PRO_WRITE_2, "TYPE 4", 641);
  return s;
}

}  // namespace pfsconv
