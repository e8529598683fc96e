// The table of document types, in the filter's order of file-type ids.
#include "identify/document_types.h"

#include "pfsfilter.h"

namespace pfsconv {
namespace {

// Describes each document type in one row, which the header check looks up by id. Values are
// positional, so they must follow the member order of DocumentType. Row order isn't layout order:
// layout 3 stands fifth. The first two rows share their signatures and differ in the byte at 649,
// '1' or '2'; the last two share theirs, and a '3' at offset 18 marks generation 3.
constexpr DocumentType kTypes[] = {
    {VW_TYPE_WRITE_A,
     1,
     0,
     641,
     {"WRD PC", "TYPE 2"},
     649,
     '1',
     1024,
     {328, 402, 484, 558},
     "pfsfilter/1",
     "application/x-pfs-write-a"},
    {VW_TYPE_WRITE_B,
     2,
     0,
     641,
     {"WRD PC", "TYPE 2"},
     649,
     '2',
     1024,
     {328, 402, 484, 558},
     "pfsfilter/2",
     "application/x-pfs-write-b"},
    {VW_TYPE_PRO_WRITE_1,
     4,
     0,
     641,
     {"TYPE 3", {}},
     0,
     0,
     1024,
     {328, 402, 484, 558},
     "pfsfilter/3",
     "application/x-pfs-professional-write-1"},
    {VW_TYPE_PRO_WRITE_2,
     5,
     0,
     641,
     {"TYPE 4", {}},
     0,
     0,
     1024,
     {328, 402, 484, 558},
     "pfsfilter/4",
     "application/x-pfs-professional-write-2"},
    {VW_TYPE_WRITING_ASSISTANT,
     3,
     0,
     641,
     {"IBM   ", {}},
     0,
     0,
     1024,
     {328, 402, 484, 558},
     "pfsfilter/5",
     "application/x-pfs-writing-assistant"},
    {VW_TYPE_FIRST_CHOICE_2,
     6,
     2,
     9,
     {"GERBILDOC", {}},
     0,
     0,
     512,
     {28, 110, 192, 274},
     "pfsfilter/6",
     "application/x-pfs-first-choice-2"},
    {VW_TYPE_FIRST_CHOICE_3,
     6,
     3,
     9,
     {"GERBILDOC", {}},
     18,
     '3',
     512,
     {28, 110, 192, 274},
     "pfsfilter/7",
     "application/x-pfs-first-choice-3"},
};

}  // namespace

std::span<const DocumentType> DocumentTypes() { return kTypes; }

// The pointer leads into the static table, so it stays valid and the caller frees nothing.
// CheckHeader takes null as nothing to check.
const DocumentType* FindDocumentType(std::int16_t typeId) {
  for (const DocumentType& type : kTypes) {
    if (type.typeId == typeId) return &type;
  }
  return nullptr;
}

}  // namespace pfsconv
