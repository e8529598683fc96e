// VwStreamOpen: recognise the layout, read its header, stand at the first byte of text.
#include <cstring>
#include <string>

#include "input/file_buffer.h"
#include "interface/file_type_table.h"
#include "interface/proc_record.h"
#include "open/identify_layout.h"
#include "open/read_header_layout6.h"
#include "open/read_header_layouts1to5.h"
#include "open/skip_record7.h"

namespace {

constexpr bool NamesFitFileIdInfo() {
  for (const FileType& type : kFileTypeTable) {
    if (std::char_traits<char>::length(type.name) + 1 > sizeof(FileIdInfo::typeName)) return false;
  }
  return true;
}
static_assert(NamesFitFileIdInfo());

void FillFileIdInfo(std::int16_t fileTypeId, FileIdInfo* info) {
  // The name follows the host's id; an id the table does not list gets the last row.
  constexpr std::size_t kRows = sizeof(kFileTypeTable) / sizeof(kFileTypeTable[0]);
  const FileType* row = &kFileTypeTable[kRows - 1];
  for (const FileType& type : kFileTypeTable) {
    if (type.id == fileTypeId) row = &type;
  }
  info->recordKind = 120;
  info->version = 1;
  std::memcpy(info->typeName, row->name, std::strlen(row->name) + 1);
}

constexpr std::uint32_t kRegionOffsets15[4] = {329, 403, 485, 559};
constexpr std::uint32_t kRegionOffsets6[4] = {29, 111, 193, 275};
constexpr std::uint32_t kTextArea15 = 1024;
constexpr std::uint32_t kText6 = 512;
constexpr std::uint16_t kTextMark = 12;

}  // namespace

extern "C" PFS_API int16_t VwStreamOpen(FileBuffer* fb, int16_t fileTypeId, void*, FileIdInfo* info,
                                        ProcRecord* proc) {
  std::memset(static_cast<void*>(proc), 0, kOpenClearSize);
  if (info != nullptr) FillFileIdInfo(fileTypeId, info);
  proc->fileBuffer = fb;
  proc->firstLine = 1;
  proc->charHeight = 24;
  // VwLocalUp hands the host a null buffer when memory ran out; there is nothing to read.
  if (fb == nullptr) return -1;
  if (IdentifyLayout(proc) != 0) return -1;

  if (proc->layoutCode == kLayoutFirstChoice) {
    ReadHeaderLayout6(proc);
    BufferSeek(fb, kText6);
    proc->textOffset = kText6;
    proc->firstLine = 0;
    std::memcpy(proc->regionOffset, kRegionOffsets6, sizeof(kRegionOffsets6));
    return 0;
  }

  ReadHeaderLayouts1To5(proc);
  std::memcpy(proc->regionOffset, kRegionOffsets15, sizeof(kRegionOffsets15));
  BufferSeek(fb, kTextArea15);
  std::uint16_t byte = FetchByte(fb);
  while (byte != kTextMark && byte != kEndOfData) byte = FetchByte(fb);
  byte = FetchByte(fb);
  while (byte == kRecordStart) {
    SkipRecord7(proc);
    byte = FetchByte(fb);
  }
  // The text begins with the first byte that is no record of byte 7.
  if (byte != kEndOfData) StepBack(fb);
  return 0;
}
