// The seven document types as identification tools name them: a format id
// of this project's own and a MIME type for each. Both are published in the
// man page and the shipped magic, MIME and signature files; an id once given
// is never reused for another type.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pfsconv {

struct DocumentType {
  std::int16_t typeId;        // the filter's file-type id
  std::string_view formatId;  // "pfsfilter/1"
  std::string_view mime;      // "application/x-pfs-write-a"
  std::string_view name;      // the filter's type name
};

inline constexpr std::string_view kFormatNamespace = "pfsfilter";

std::span<const DocumentType> DocumentTypes();
// Null for an id that is none of the seven.
const DocumentType* FindDocumentType(std::int16_t typeId);

}  // namespace pfsconv
