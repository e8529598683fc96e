// Checking the fixed header of a recognised document against the file's size.
#include "host/header_damage.h"

#include "identify/document_types.h"

namespace pfsconv {
namespace {

// Compares a recognised document's header, as its type's table row describes it, with the file's
// real size and words each mismatch as a message, using these labels in the order of lengthAt.
constexpr const char* kLineNames[4] = {"header line 1", "header line 2", "footer line 1",
                                       "footer line 2"};

}  // namespace

HeaderDamage CheckHeader(const Signature& signature, const std::uint8_t* prefix, std::size_t got,
                         std::uint64_t size) {
  HeaderDamage damage;
  std::vector<std::string>& faults = damage.faults;
  const DocumentType* shape = signature.recognised ? FindDocumentType(signature.typeId) : nullptr;
  if (shape == nullptr) return damage;
  if (size < shape->textStart) {
    faults.push_back("the file stops inside its header (" + std::to_string(size) + " of " +
                     std::to_string(shape->textStart) + " bytes)");
    damage.cut = true;
    return damage;
  }
  for (int line = 0; line < 4; ++line) {
    const std::uint32_t at = shape->lengthAt[line];
    // A length byte the prefix doesn't reach can't be judged, so its line is passed over.
    if (at >= got) continue;
    // The text starts one past its length byte: 238 at offset 274 ends at 513, too far for a
    // 512-byte file, while 237 just fits.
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
