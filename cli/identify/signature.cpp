// The identification bytes of each document type, tried against the table.
#include "identify/signature.h"

#include "identify/document_types.h"

namespace pfsconv {
namespace {

// Compares fixed places in a file's first bytes with known texts and stops at the first that fits.
// The text at byte 9 is tried before those at byte 641, and for some of them a digit further on
// settles the version. Bytes past the end read as 255, which none of the texts contains, so a text
// cut off by the end of the file cannot match.
std::uint8_t At(const std::uint8_t* prefix, std::size_t size, std::size_t offset) {
  return offset < size ? prefix[offset] : 255;
}

bool Matches(const std::uint8_t* prefix, std::size_t size, std::size_t offset,
             std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (At(prefix, size, offset + i) != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

}  // namespace

Signature DetectSignature(const std::uint8_t* prefix, std::size_t size) {
  // The signature nearest the start wins; of the types that share it, the
  // one whose version byte is there.
  const DocumentType* best = nullptr;
  std::string_view text;
  for (const DocumentType& type : DocumentTypes()) {
    if (type.version != 0 && At(prefix, size, type.versionAt) != type.version) continue;
    for (std::string_view signature : type.signatures) {
      if (signature.empty() || !Matches(prefix, size, type.signatureAt, signature)) continue;
      if (best == nullptr || type.signatureAt < best->signatureAt ||
          (type.signatureAt == best->signatureAt && type.version != 0)) {
        best = &type;
        text = signature;
      }
      break;
    }
  }
  Signature s;
  if (best == nullptr) return s;
  s.recognised = true;
  s.layout = best->layout;
  s.generation = best->generation;
  s.typeId = best->typeId;
  s.text = text;
  s.offset = best->signatureAt;
  return s;
}

}  // namespace pfsconv
