// Version 5: the first 16 bytes of the SHA-1, their version and variant set.
#include "formats/name_based_uuid.h"

namespace pfsconv {

NameBasedUuid::NameBasedUuid(const Bytes& space) { context_.Update(space.data(), space.size()); }

void NameBasedUuid::Add(std::string_view piece) { context_.Update(piece.data(), piece.size()); }

std::string NameBasedUuid::Finish() {
  std::array<std::uint8_t, 64> digest = context_.Finish();
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0f) | 0x50);  // version 5
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3f) | 0x80);  // RFC 4122's variant
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 15];
  }
  return text;
}

}  // namespace pfsconv
