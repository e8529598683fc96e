// The table of document types, in the filter's order of file-type ids.
#include "identify/document_types.h"

#include "pfsfilter.h"

namespace pfsconv {
namespace {

// The views point at string literals and the table is static, so spans and pointers handed out
// from it stay valid for the whole run.
constexpr DocumentType kTypes[] = {
    {VW_TYPE_WRITE_A, "pfsfilter/1", "application/x-pfs-write-a", "PFS: WRITE A"},
    {VW_TYPE_WRITE_B, "pfsfilter/2", "application/x-pfs-write-b", "PFS: WRITE B"},
    {VW_TYPE_PRO_WRITE_1, "pfsfilter/3", "application/x-pfs-professional-write-1",
     "Professional Write 1"},
    {VW_TYPE_PRO_WRITE_2, "pfsfilter/4", "application/x-pfs-professional-write-2",
     "Professional Write 2"},
    {VW_TYPE_WRITING_ASSISTANT, "pfsfilter/5", "application/x-pfs-writing-assistant",
     "IBM Writing Assistant"},
    {VW_TYPE_FIRST_CHOICE_2, "pfsfilter/6", "application/x-pfs-first-choice-2",
     "PFS: First Choice 2.0"},
    {VW_TYPE_FIRST_CHOICE_3, "pfsfilter/7", "application/x-pfs-first-choice-3",
     "PFS: First Choice 3.0"},
};

}  // namespace

std::span<const DocumentType> DocumentTypes() { return kTypes; }

// The search compares ids rather than using them as an index, so it does not depend on the order
// of the rows. VW_TYPE_WRITING_ASSISTANT, for one, finds the row with "pfsfilter/5". Callers must
// be ready for null.
const DocumentType* FindDocumentType(std::int16_t typeId) {
  for (const DocumentType& type : kTypes) {
    if (type.typeId == typeId) return &type;
  }
  return nullptr;
}

}  // namespace pfsconv
