/* text_host: a small host of the filter, written as a Windows program would
 * be and building unchanged on Linux. It loads the filter library by name,
 * learns the entry points through VwGetRtns and writes a document's text to
 * standard output. At the first paragraph break of the body it stops, keeps
 * the reading point (VwStreamTell, VwGetData), drops the record and the
 * buffer, and resumes in new ones (VwStreamOpen, VwSetData, VwStreamSeek), as
 * a viewer that closed the document and came back to it would.
 *
 * Usage: text_host [--no-stop] LIBRARY DOCUMENT
 *   --no-stop converts in one go, for comparison with the resumed output.
 * Exit status: 0 converted, 1 not a PFS document, 2 wrong usage or an error
 * (file, library). */
#if defined(_WIN32)
#include <windows.h>
/* Windows programs write text with CR LF; the text must go out as it is. */
#include <fcntl.h>
#include <io.h>
#else
#include <dlfcn.h>
#endif

#include <stdio.h>
#include <string.h>

#include "pfsfilter.h"

/* The library, loaded by name: LoadLibrary and GetProcAddress on Windows. */
#if defined(_WIN32)
static void* LoadFilter(const char* name) { return (void*)LoadLibraryA(name); }
static VwRoutine FilterEntry(void* library, const char* name) {
  return (VwRoutine)GetProcAddress((HMODULE)library, name);
}
static void BinaryOutput(void) { _setmode(_fileno(stdout), _O_BINARY); }
#else
static void* LoadFilter(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
static VwRoutine FilterEntry(void* library, const char* name) {
  void* address = dlsym(library, name);
  VwRoutine routine;
  memcpy(&routine, &address, sizeof routine);
  return routine;
}
static void BinaryOutput(void) {}
#endif

/* The entry points this host calls, as VwGetRtns hands them out. */
typedef int32_t (*GetRtnsFn)(FilterRoutineTable* table, uint16_t count);
typedef ProcRecord* (*AllocProcFn)(void);
typedef void (*FreeProcFn)(ProcRecord* proc);
typedef void (*LocalUpFn)(HostFile* hostFile, FileBuffer** fileBufferOut, ProcRecord* proc);
typedef HostFile* (*LocalDownFn)(FileBuffer* fileBuffer, HostFile** hostFileOut);
typedef void (*SetSoRtnFn)(int16_t slot, VwSoRoutine routine, ProcRecord* proc);
typedef void (*SetUserFn)(VwHostWord user1, VwHostWord user2, ProcRecord* proc);
typedef void (*DataFn)(void* block, ProcRecord* proc);
typedef void (*SetDataFn)(const void* block, ProcRecord* proc);
typedef int16_t (*StreamOpenFn)(FileBuffer* fb, int16_t fileTypeId, void* unused,
                                struct FileIdInfo* info, ProcRecord* proc);
typedef int16_t (*StreamSectionFn)(void* unused, ProcRecord* proc);
typedef int16_t (*StreamFn)(FileBuffer* fb, ProcRecord* proc);

struct Filter {
  AllocProcFn allocProc;
  FreeProcFn freeProc;
  LocalUpFn localUp;
  LocalDownFn localDown;
  SetSoRtnFn setSoRtn;
  SetUserFn setUser;
  DataFn getData;
  SetDataFn setData;
  StreamOpenFn streamOpen;
  StreamSectionFn streamSection;
  StreamFn streamRead;
  StreamFn streamTell;
  StreamFn streamSeek;
};

static void LearnEntryPoints(GetRtnsFn getRtns, struct Filter* filter) {
  FilterRoutineTable table;
  memset(&table, 0, sizeof table);
  getRtns(&table, 19);
  filter->allocProc = (AllocProcFn)table.slot[VW_RTN_ALLOC_PROC - 1];
  filter->freeProc = (FreeProcFn)table.slot[VW_RTN_FREE_PROC - 1];
  filter->localUp = (LocalUpFn)table.slot[VW_RTN_LOCAL_UP - 1];
  filter->localDown = (LocalDownFn)table.slot[VW_RTN_LOCAL_DOWN - 1];
  filter->setSoRtn = (SetSoRtnFn)table.slot[VW_RTN_SET_SO_RTN - 1];
  filter->setUser = (SetUserFn)table.slot[VW_RTN_SET_USER - 1];
  filter->getData = (DataFn)table.slot[VW_RTN_GET_DATA - 1];
  filter->setData = (SetDataFn)table.slot[VW_RTN_SET_DATA - 1];
  filter->streamOpen = (StreamOpenFn)table.slot[VW_RTN_STREAM_OPEN - 1];
  filter->streamSection = (StreamSectionFn)table.slot[VW_RTN_STREAM_SECTION - 1];
  filter->streamRead = (StreamFn)table.slot[VW_RTN_STREAM_READ - 1];
  filter->streamTell = (StreamFn)table.slot[VW_RTN_STREAM_TELL - 1];
  filter->streamSeek = (StreamFn)table.slot[VW_RTN_STREAM_SEEK - 1];
}

/* The document, read through the HostFile the filter is given. */
struct Document {
  HostFile host; /* first, so that the filter's HostFile* is the Document */
  FILE* file;
};

static int32_t ReadDocument(HostFile* self, void* dest, uint32_t count, uint32_t* got) {
  struct Document* doc = (struct Document*)self;
  *got = (uint32_t)fread(dest, 1, count, doc->file);
  return ferror(doc->file) ? 1 : 0;
}
static int32_t SeekDocument(HostFile* self, int32_t origin, uint32_t offset) {
  struct Document* doc = (struct Document*)self;
  (void)origin; /* always from the start */
  return fseek(doc->file, (long)offset, SEEK_SET) == 0 ? 0 : 1;
}
static int32_t TellDocument(HostFile* self, uint32_t* offset) {
  struct Document* doc = (struct Document*)self;
  long position = ftell(doc->file);
  if (position < 0) return 1;
  *offset = (uint32_t)position;
  return 0;
}

/* What the output routines share, reached through the first host word. */
struct Output {
  int stopWanted; /* answer 1 to paragraph breaks until a read returns */
  int ended;
};

static struct Output* OutputOf(VwHostWord user1) { return (struct Output*)user1; }

static int32_t OutChar(int32_t ch, VwHostWord user1, VwHostWord user2) {
  (void)user1;
  (void)user2;
  if (ch >= 0 && ch <= 255) putchar(ch); /* past the end of a region line: nothing */
  return 0;
}
static int32_t OutCharKind(int32_t ch, int32_t kind, VwHostWord user1, VwHostWord user2) {
  (void)kind;
  return OutChar(ch, user1, user2);
}
static int32_t OutMark(int32_t code, int32_t zero, VwHostWord user1, VwHostWord user2) {
  (void)zero;
  (void)user1;
  (void)user2;
  if (code == VW_MARK_NEW_PAGE) putchar('\f');
  return 0;
}
static int32_t OutRegion(int32_t region, int32_t three, VwHostWord user1, VwHostWord user2) {
  (void)three;
  (void)user1;
  (void)user2;
  fputs(region == VW_REGION_HEADER ? "[header] " : "[footer] ", stdout);
  return 0;
}
static int32_t OutBreak(int32_t kind, int32_t zero, VwHostWord user1, VwHostWord user2) {
  struct Output* out = OutputOf(user1);
  (void)zero;
  (void)user2;
  switch (kind) {
    case VW_BREAK_PARAGRAPH:
      putchar('\n');
      return out->stopWanted;
    case VW_BREAK_REGION_END:
      putchar('\n');
      return 0;
    case VW_BREAK_DOCUMENT:
      out->ended = 1;
      return 0;
    default:
      return 0;
  }
}

/* One record and buffer over the document, with the routines installed. */
struct Session {
  ProcRecord* proc;
  FileBuffer* buffer;
};

static int StartSession(const struct Filter* filter, struct Document* doc, struct Output* out,
                        struct Session* session) {
  session->buffer = NULL;
  session->proc = filter->allocProc();
  if (session->proc == NULL) return 0;
  filter->localUp(&doc->host, &session->buffer, session->proc);
  if (session->buffer == NULL) {
    filter->freeProc(session->proc);
    return 0;
  }
  filter->setSoRtn(VW_OUT_CHAR, (VwSoRoutine)(void (*)(void))OutChar, session->proc);
  filter->setSoRtn(VW_OUT_CHAR_KIND, (VwSoRoutine)(void (*)(void))OutCharKind, session->proc);
  filter->setSoRtn(VW_OUT_MARK, (VwSoRoutine)(void (*)(void))OutMark, session->proc);
  filter->setSoRtn(VW_OUT_REGION, (VwSoRoutine)(void (*)(void))OutRegion, session->proc);
  filter->setSoRtn(VW_OUT_BREAK, (VwSoRoutine)(void (*)(void))OutBreak, session->proc);
  filter->setUser((VwHostWord)out, 0, session->proc);
  return 1;
}

static void EndSession(const struct Filter* filter, struct Session* session) {
  HostFile* back = NULL;
  filter->localDown(session->buffer, &back);
  filter->freeProc(session->proc);
}

/* Reads until the document ends; a read returns early only when a stop was
 * wanted. No document needs this many reads. */
static void ReadOn(const struct Filter* filter, struct Session* session, struct Output* out) {
  long reads = 0;
  while (!out->ended && reads++ < 1000000L) {
    filter->streamRead(session->buffer, session->proc);
    if (out->stopWanted) return;
  }
}

/* A session over the opened document: 0, or the exit status after saying
 * why not. The filter recognises the layout itself; the type id only names
 * the file type in the FileIdInfo. */
static int OpenSession(const struct Filter* filter, struct Document* doc, struct Output* out,
                       const char* name, struct Session* session) {
  struct FileIdInfo info;
  if (!StartSession(filter, doc, out, session)) {
    fprintf(stderr, "text_host: out of memory\n");
    return 2;
  }
  if (filter->streamOpen(session->buffer, VW_TYPE_WRITE_A, NULL, &info, session->proc) != 0) {
    EndSession(filter, session);
    fprintf(stderr, "text_host: %s: not a PFS document\n", name);
    return 1;
  }
  return 0;
}

static int Convert(const struct Filter* filter, struct Document* doc, const char* name, int stop) {
  struct Output out = {stop, 0};
  struct Session session;
  unsigned char saved[VW_SAVE_BLOCK_SIZE];
  uint32_t resumedAt;
  int status = OpenSession(filter, doc, &out, name, &session);
  if (status != 0) return status;
  filter->streamSection(NULL, session.proc);
  ReadOn(filter, &session, &out);
  if (out.ended) {
    EndSession(filter, &session);
    return 0;
  }

  filter->streamTell(session.buffer, session.proc);
  filter->getData(saved, session.proc);
  EndSession(filter, &session);
  out.stopWanted = 0;
  status = OpenSession(filter, doc, &out, name, &session);
  if (status != 0) return status;
  filter->setData(saved, session.proc);
  if (filter->streamSeek(session.buffer, session.proc) != 0) {
    EndSession(filter, &session);
    fprintf(stderr, "text_host: %s: cannot seek back\n", name);
    return 2;
  }
  memcpy(&resumedAt, saved, sizeof resumedAt); /* textOffset, little-endian */
  fprintf(stderr, "text_host: %s: stopped and resumed at offset %lu\n", name,
          (unsigned long)resumedAt);
  ReadOn(filter, &session, &out);
  EndSession(filter, &session);
  return 0;
}

int main(int argc, char** argv) {
  int stop = 1;
  int arg = 1;
  void* library;
  VwRoutine getRtns;
  struct Filter filter;
  struct Document doc;
  int status;
  if (arg < argc && strcmp(argv[arg], "--no-stop") == 0) {
    stop = 0;
    ++arg;
  }
  if (argc - arg != 2) {
    fprintf(stderr, "usage: text_host [--no-stop] LIBRARY DOCUMENT\n");
    return 2;
  }
  library = LoadFilter(argv[arg]);
  getRtns = library != NULL ? FilterEntry(library, "VwGetRtns") : NULL;
  if (getRtns == NULL) {
    fprintf(stderr, "text_host: %s: cannot load the filter\n", argv[arg]);
    return 2;
  }
  LearnEntryPoints((GetRtnsFn)getRtns, &filter);

  memset(&doc, 0, sizeof doc);
  doc.host.read = ReadDocument;
  doc.host.seek = SeekDocument;
  doc.host.tell = TellDocument;
  doc.file = fopen(argv[arg + 1], "rb");
  if (doc.file == NULL) {
    fprintf(stderr, "text_host: %s: cannot open\n", argv[arg + 1]);
    return 2;
  }
  BinaryOutput();
  status = Convert(&filter, &doc, argv[arg + 1], stop);
  fclose(doc.file);
  if (fflush(stdout) != 0 && status == 0) status = 2;
  return status;
}
