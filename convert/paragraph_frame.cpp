// The start of a read call and the break of a paragraph, shared by the readers.
#include "convert/paragraph_frame.h"

#include "convert/attributes.h"
#include "convert/region_line.h"
#include "interface/output.h"

bool BeginRead(FileBuffer* fb, ProcRecord* proc, ReadStart order) {
  proc->fileBuffer = fb;
  if (order == ReadStart::kMarginsFirst) SendMargins(proc);
  SendAllAttributes(proc);
  if (order == ReadStart::kAttributesFirst) SendMargins(proc);
  if (EmitPendingRegions(proc) == 0) return false;
  OutIndents(proc, 0, 0, 0);
  OutAlign(proc, VW_ALIGN_LEFT);
  OutHeight(proc, proc->charHeight);
  OutSpacing(proc, VW_SPACING_SINGLE);
  return true;
}

std::int16_t EndDocument(ProcRecord* proc) {
  proc->documentEnded = 1;
  OutBreak(proc, VW_BREAK_DOCUMENT);
  return 0;
}

bool BreakParagraph(ProcRecord* proc, std::int16_t leadSpaces, std::int16_t firstSpaces) {
  const bool indented = firstSpaces > 0 || leadSpaces > 0;
  if (indented)
    OutIndents(proc, leadSpaces * VW_TWIPS_PER_COLUMN, 0, firstSpaces * VW_TWIPS_PER_COLUMN);
  // A stop asked for inside a header or footer region is not honoured.
  if (OutBreak(proc, VW_BREAK_PARAGRAPH) == 1 && proc->inRegion == 0) return true;
  if (indented) OutIndents(proc, 0, 0, 0);
  return false;
}
