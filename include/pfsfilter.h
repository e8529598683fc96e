/* pfsfilter: a document filter for PFS-family word-processor files.
 *
 * A viewing host loads libpfsfilter.so, learns the entry points with
 * VwGetRtns, allocates a ProcRecord, wraps its file in a FileBuffer with
 * VwLocalUp, installs its output routines with VwSetSoRtn and then drives
 * VwStreamOpen, VwStreamSection and VwStreamRead. The filter never opens a
 * file, owns no thread and keeps no global state of its own.
 *
 * Every output routine receives the two host words set with VwSetUser as
 * its last two arguments. Distances are twips (144 per character column).
 */
#ifndef PFSFILTER_H
#define PFSFILTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* On Windows the DLL's own sources export the entry points and a host
 * imports them, so that an entry point's address is the DLL's own. */
#if defined(_WIN32) && defined(PFS_BUILDING_FILTER)
#define PFS_API __declspec(dllexport)
#elif defined(_WIN32)
#define PFS_API __declspec(dllimport)
#elif defined(__GNUC__)
#define PFS_API __attribute__((visibility("default")))
#else
#define PFS_API
#endif

/* Pointer-sized so that a 64-bit host can pass a pointer through it. */
typedef uintptr_t VwHostWord;

/* Generic entry-point pointer stored in FilterRoutineTable. */
typedef void (*VwRoutine)(void);

/* Generic output-routine pointer given to VwSetSoRtn; the filter converts it
 * back to the slot's own type (below) before calling it. */
typedef int32_t (*VwSoRoutine)(void);

/* Slot n of the table is slot[n - 1]. */
typedef struct FilterRoutineTable {
  VwRoutine slot[19];
} FilterRoutineTable;

enum {
  VW_RTN_STREAM_OPEN = 1,
  VW_RTN_STREAM_SECTION = 2,
  VW_RTN_STREAM_READ = 3,
  VW_RTN_STREAM_TELL = 4,
  VW_RTN_STREAM_SEEK = 5,
  VW_RTN_GET_INFO = 6,
  VW_RTN_GET_DATA = 7,
  VW_RTN_SET_DATA = 8,
  VW_RTN_LOCAL_UP = 9,
  VW_RTN_LOCAL_DOWN = 10,
  VW_RTN_ALLOC_PROC = 11,
  VW_RTN_FREE_PROC = 12,
  VW_RTN_SET_USER = 13,
  VW_RTN_SET_SO_RTN = 14,
  VW_RTN_STREAM_CLOSE = 15,
  VW_RTN_STREAM_READ_RECORD = 18,
  VW_RTN_DO_SPECIAL = 19
};

/* The host's file. The filter uses only the three routines; each answers 0
 * for success. Seek origin is always 0 (from the start of the file). */
typedef struct HostFile HostFile;
struct HostFile {
  uintptr_t hostWord0;
  int32_t (*read)(HostFile* self, void* dest, uint32_t count, uint32_t* bytesRead);
  uintptr_t hostWord1;
  int32_t (*seek)(HostFile* self, int32_t origin, uint32_t offset);
  int32_t (*tell)(HostFile* self, uint32_t* offset);
};

/* Filled by VwStreamOpen: recordKind 120, version 1, the type name.
 * <windows.h> declares an enumerator FileIdInfo, so on Windows the record is
 * named by its tag alone: a C host there writes "struct FileIdInfo". */
struct FileIdInfo {
  uint16_t recordKind;
  uint16_t version;
  char typeName[22];
};
#ifndef _WIN32
typedef struct FileIdInfo FileIdInfo;
#endif

/* One tab stop, handed to OutTab; valid only during the call. */
typedef struct TabStopRecord {
  uint16_t kind;      /* 1 left, 4 decimal */
  uint16_t alignChar; /* '.' for a decimal stop, 0 for a left stop */
  uint16_t third;     /* always 0 */
  uint8_t gap[2];
  int32_t position; /* twips */
} TabStopRecord;

typedef struct ProcRecord ProcRecord;
typedef struct FileBuffer FileBuffer;

/* Output routine slots and their types. */
enum {
  VW_OUT_CHAR = 1,
  VW_OUT_CHAR_KIND = 2,
  VW_OUT_MARK = 3,
  VW_OUT_ATTR = 4,
  VW_OUT_HEIGHT = 5,
  VW_OUT_ALIGN = 6,
  VW_OUT_INDENTS = 7,
  VW_OUT_TABS_BEGIN = 8,
  VW_OUT_TABS_END = 9,
  VW_OUT_TAB = 10,
  VW_OUT_MARGINS = 11,
  VW_OUT_REGION = 12,
  VW_OUT_BREAK = 13,
  VW_OUT_SECTION_KIND = 26,
  VW_OUT_SPACING = 46,
  VW_OUT_SLOT_COUNT = 65
};

typedef int32_t (*OutCharFn)(int32_t ch, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutCharKindFn)(int32_t ch, int32_t kind, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutMarkFn)(int32_t code, int32_t zero, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutAttrFn)(int32_t attribute, int32_t state, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutHeightFn)(int32_t height, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutAlignFn)(int32_t alignment, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutIndentsFn)(int32_t left, int32_t second, int32_t firstLine, VwHostWord user1,
                                VwHostWord user2);
typedef int32_t (*OutTabsBeginFn)(VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutTabsEndFn)(VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutTabFn)(const TabStopRecord* stop, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutMarginsFn)(int32_t left, int32_t right, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutRegionFn)(int32_t region, int32_t three, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutBreakFn)(int32_t kind, int32_t zero, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutSectionKindFn)(int32_t kind, VwHostWord user1, VwHostWord user2);
typedef int32_t (*OutSpacingFn)(int32_t one, int32_t spacing, int32_t zero1, int32_t zero2,
                                VwHostWord user1, VwHostWord user2);

/* OutBreak kinds, OutRegion regions, OutAttr attributes, OutAlign codes. */
enum {
  VW_BREAK_PARAGRAPH = 1,
  VW_BREAK_DOCUMENT = 2,
  VW_BREAK_REGION_BEGIN = 6,
  VW_BREAK_REGION_END = 7,
  VW_REGION_HEADER = 1,
  VW_REGION_FOOTER = 2,
  VW_ATTR_BOLD = 2,
  VW_ATTR_ITALIC = 3,
  VW_ATTR_UNDERLINE = 4,
  VW_ATTR_SUPERSCRIPT = 10,
  VW_ATTR_SUBSCRIPT = 11,
  VW_ALIGN_LEFT = 1,
  VW_ALIGN_RIGHT = 2,
  VW_ALIGN_CENTER = 3,
  VW_MARK_NEW_PAGE = 4,
  VW_CHAR_KIND_COMMAND = 7
};

/* OutTab kinds, OutSpacing line spacings, twips per character column. */
enum {
  VW_TAB_LEFT = 1,
  VW_TAB_DECIMAL = 4,
  VW_SPACING_SINGLE = 240,
  VW_SPACING_DOUBLE = 480,
  VW_TWIPS_PER_COLUMN = 144
};

/* A host's output routine of any slot type, as VwSetSoRtn takes it; the cast
 * goes through void (*)(void), which compilers accept between any two. */
#define VW_SO_ROUTINE(fn) ((VwSoRoutine)(void (*)(void))(fn))

/* Size of the SaveBlock that VwGetData and VwSetData copy. */
#define VW_SAVE_BLOCK_SIZE 328

/* The seven file-type ids, in the order VwGetInfo query 7 lists them. */
enum {
  VW_TYPE_WRITE_A = 1012,
  VW_TYPE_WRITE_B = 1013,
  VW_TYPE_PRO_WRITE_1 = 1014,
  VW_TYPE_PRO_WRITE_2 = 1015,
  VW_TYPE_WRITING_ASSISTANT = 1016,
  VW_TYPE_FIRST_CHOICE_2 = 1017,
  VW_TYPE_FIRST_CHOICE_3 = 1058
};

/* The host's side of the contract. A record or buffer is used by one thread
 * at a time; the stream entry points need a buffer (never null) from
 * VwLocalUp. After VwFreeProc (VwLocalDown) the record (buffer) is gone:
 * passing it to any entry point again, releasing it a second time included,
 * is undefined, as is releasing a pointer the filter never handed out. Null
 * is released as nothing. */
PFS_API int32_t VwGetRtns(FilterRoutineTable* table, uint16_t count);
PFS_API int32_t VwGetInfo(void* dest, uint16_t query);
/* Null when no memory is left. */
PFS_API ProcRecord* VwAllocProc(void);
/* After VwLocalDown of the record's buffer; once for each record. */
PFS_API void VwFreeProc(ProcRecord* proc);
/* Stores null in *fileBufferOut when no memory is left; resets all 65
 * output slots to the filter's no-op, so it comes before VwSetSoRtn. */
PFS_API void VwLocalUp(HostFile* hostFile, FileBuffer** fileBufferOut, ProcRecord* proc);
/* Answers and stores in *hostFileOut the HostFile given to VwLocalUp; null
 * for a null buffer. Once for each buffer. */
PFS_API HostFile* VwLocalDown(FileBuffer* fileBuffer, HostFile** hostFileOut);
PFS_API void VwSetSoRtn(int16_t slot, VwSoRoutine routine, ProcRecord* proc);
PFS_API void VwSetUser(VwHostWord user1, VwHostWord user2, ProcRecord* proc);
PFS_API void VwGetData(void* dest, ProcRecord* proc);
PFS_API void VwSetData(const void* src, ProcRecord* proc);
PFS_API int16_t VwStreamOpen(FileBuffer* fb, int16_t fileTypeId, void* unused,
                             struct FileIdInfo* info, ProcRecord* proc);
PFS_API int16_t VwStreamSection(void* unused, ProcRecord* proc);
/* Returns where the host's answer 1 to a break stops it, or after
 * OutBreak(2, 0), the document end. A read after the end sends OutBreak(2, 0)
 * again and nothing else, whatever bytes follow the end; the end travels
 * with the SaveBlock, so a block saved before it reads on, and VwStreamOpen
 * starts over. A read of a document VwStreamOpen refused sends only an empty
 * tab-stop list. */
PFS_API int16_t VwStreamRead(FileBuffer* fb, ProcRecord* proc);
PFS_API int16_t VwStreamTell(FileBuffer* fb, ProcRecord* proc);
PFS_API int16_t VwStreamSeek(FileBuffer* fb, ProcRecord* proc);
PFS_API void VwStreamClose(void* unused, ProcRecord* proc);
PFS_API void VwStreamReadRecord(void* unused, ProcRecord* proc);
PFS_API void VwDoSpecial(void* unused, ProcRecord* proc);
PFS_API void VwGetSectionData(void* unused, ProcRecord* proc);
PFS_API void VwSetSectionData(void* unused, ProcRecord* proc);

#ifdef __cplusplus
}
#endif

#endif /* PFSFILTER_H */
