// Checking the fixed header of a recognised document against the file's size.
#include "host/header_damage.h"

namespace pfsconv {
namespace {

// Where the text begins, and where the length bytes of header line 1, header
// line 2, footer line 1 and footer line 2 lie; each line's text follows its
// length byte.
struct HeaderShape {
  std::uint32_t textStart;
  std::uint32_t lengthAt[4];
};
constexpr HeaderShape kLayouts1To5{1024, {328, 402, 484, 558}};
constexpr HeaderShape kLayout6{512, {28, 110, 192, 274}};
constexpr const char* kLineNames[4] = {"header line 1", "header line 2", "footer line 1",
                                       "footer line 2"};

}  // namespace

HeaderDamage CheckHeader(const Signature& signature, const std::uint8_t* prefix, std::size_t got,
                         std::uint64_t size) {
  HeaderDamage damage;
  std::vector<std::string>& faults = damage.faults;
  if (!signature.recognised) return damage;
  const HeaderShape& shape = signature.layout == 6 ? kLayout6 : kLayouts1To5;
  if (size < shape.textStart) {
    faults.push_back("the file stops inside its header (" + std::to_string(size) + " of " +
                     std::to_string(shape.textStart) + " bytes)");
    damage.cut = true;
    return damage;
  }
  for (int line = 0; line < 4; ++line) {
    const std::uint32_t at = shape.lengthAt[line];
    if (at >= got) continue;
    const std::uint64_t end = std::uint64_t{at} + 1 + prefix[at];
    if (end > size) {
      faults.push_back(std::string(kLineNames[line]) + "'s length (" + std::to_string(prefix[at]) +
                       " bytes from offset " + std::to_string(at + 1) +
                       ") points past the end of the file");
    }
  }
  return damage;
}

}  // namespace pfsconv
