// The seven document types: how their identification bytes name them, the
// shape of their fixed header, and the format id and MIME type identification
// tools give them. The ids and MIME types are published in the man page and
// the shipped magic, MIME and signature files; an id once given is never
// reused for another type. The type's name is the filter's own (FileIdInfo).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pfsconv {

struct DocumentType {
  std::int16_t typeId;  // the filter's file-type id
  int layout;           // 1 to 6
  int generation;       // 2 or 3 for layout 6, else 0
  // The signature at its offset: either text names the type.
  std::uint32_t signatureAt;
  std::string_view signatures[2];
  // The version byte that must follow, or 0 for none: a type without one
  // gives way to a type that shares its signature and has its byte.
  std::uint32_t versionAt;
  std::uint8_t version;
  // Where the text begins, and where the length bytes of header line 1,
  // header line 2, footer line 1 and footer line 2 lie; each line's text
  // follows its length byte.
  std::uint32_t textStart;
  std::uint32_t lengthAt[4];
  std::string_view formatId;  // "pfsfilter/1"
  std::string_view mime;      // "application/x-pfs-write-a"
};

inline constexpr std::string_view kFormatNamespace = "pfsfilter";
// The file name extension all seven types were saved with (in lower case).
inline constexpr std::string_view kDocumentExtension = "pfs";
// The class identification tools file all seven under.
inline constexpr std::string_view kDocumentClass = "Word Processor";

std::span<const DocumentType> DocumentTypes();
// Null for an id that is none of the seven.
const DocumentType* FindDocumentType(std::int16_t typeId);

}  // namespace pfsconv
