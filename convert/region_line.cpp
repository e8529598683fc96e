// Header and footer lines, each sent as a region of its own or of a pair.
#include "convert/region_line.h"

#include "convert/attributes.h"
#include "input/file_buffer.h"
#include "interface/output.h"

namespace {

struct RegionLine {
  std::uint16_t flag;
  int index;  // into regionOffset and regionLength
  bool header;
  bool first;                // a first line always opens its region
  std::uint16_t secondFlag;  // the pair's second line, for a first line
};

constexpr RegionLine kLines[] = {
    {kRegionHeader1, 0, true, true, kRegionHeader2},
    {kRegionHeader2, 1, true, false, 0},
    {kRegionFooter1, 2, false, true, kRegionFooter2},
    {kRegionFooter2, 3, false, false, 0},
};

void RegionAttrsOn(ProcRecord* proc) {
  const std::uint8_t bits = proc->regionAttrBits;
  if (bits & kAttrBold) OutAttr(proc, VW_ATTR_BOLD, 1);
  if (bits & kAttrUnderline) OutAttr(proc, VW_ATTR_UNDERLINE, 1);
  if (bits & kAttrItalic) OutAttr(proc, VW_ATTR_ITALIC, 1);
}

}  // namespace

std::int16_t RegionAttrsOff(ProcRecord* proc) {
  const std::uint8_t bits = proc->regionAttrBits;
  if (bits & kAttrBold) OutAttr(proc, VW_ATTR_BOLD, 0);
  if (bits & kAttrUnderline) OutAttr(proc, VW_ATTR_UNDERLINE, 0);
  if (bits & kAttrItalic) OutAttr(proc, VW_ATTR_ITALIC, 0);
  return 0;
}

std::int16_t EmitRegionLine(ProcRecord* proc) {
  FileBuffer* fb = proc->fileBuffer;
  const std::uint32_t resume = BufferTell(fb);

  if (proc->regionFlags & kRegionClosePending) {
    RegionAttrsOff(proc);
    proc->regionFlags = static_cast<std::uint16_t>(proc->regionFlags & ~kRegionClosePending);
    OutBreak(proc, VW_BREAK_REGION_END);
    return 1;
  }

  // A restored SaveBlock may carry any bits; with none of the four line flags
  // set the last line is chosen, as it would be with only its own flag.
  const RegionLine* line = &kLines[3];
  for (const RegionLine& candidate : kLines) {
    if (proc->regionFlags & candidate.flag) {
      line = &candidate;
      break;
    }
  }
  proc->regionAttrBits = line->header ? proc->headerAttrBits : proc->footerAttrBits;

  if (line->first || proc->inRegion == 0) {
    if (line->first) proc->inRegion = 1;
    OutBreak(proc, VW_BREAK_REGION_BEGIN);
    OutRegion(proc, line->header ? VW_REGION_HEADER : VW_REGION_FOOTER);
  }

  BufferSeek(fb, proc->regionOffset[line->index]);
  RegionAttrsOn(proc);
  const std::uint8_t align = line->header ? proc->headerAlign : proc->footerAlign;
  if (align == kAlignRight) {
    OutAlign(proc, VW_ALIGN_RIGHT);
  } else if (align == kAlignCentre) {
    OutAlign(proc, VW_ALIGN_CENTER);
  }
  // Past the end of the file each missing byte goes out as the end-of-data value.
  for (std::int16_t i = 0; i < proc->regionLength[line->index]; ++i) OutChar(proc, FetchByte(fb));

  BufferSeek(fb, resume);
  proc->textOffset = resume;
  proc->regionFlags = static_cast<std::uint16_t>(proc->regionFlags & ~line->flag);
  const std::int16_t answer = OutBreak(proc, VW_BREAK_PARAGRAPH);

  if (line->first && (proc->regionFlags & line->secondFlag)) return 1;
  if (answer == 1 && proc->inRegion == 0) {
    proc->regionFlags = static_cast<std::uint16_t>(proc->regionFlags | kRegionClosePending);
    return 0;
  }
  proc->inRegion = 0;
  RegionAttrsOff(proc);
  OutBreak(proc, VW_BREAK_REGION_END);
  return 1;
}

std::int16_t EmitPendingRegions(ProcRecord* proc) {
  // Only the five low bits mean anything; other bits from a restored
  // SaveBlock must not keep this loop going.
  while ((proc->regionFlags & kRegionMask) != 0) {
    OutIndents(proc, 0, 0, 0);
    OutAlign(proc, VW_ALIGN_LEFT);
    if (EmitRegionLine(proc) == 0) return 0;
  }
  return 1;
}
