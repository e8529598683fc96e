/* A program outside the tree, built against an installed libpfsfilter: it
 * prints a document's type name, then its characters, a line a paragraph. */
#include <pfsfilter.h>
#include <stdio.h>
#include <string.h>

/* A short count at the end of the file is a success; only a stream error returns 1. */
static int32_t ReadFile(HostFile* self, void* dest, uint32_t count, uint32_t* got) {
  *got = (uint32_t)fread(dest, 1, count, (FILE*)self->hostWord0);
  return ferror((FILE*)self->hostWord0) ? 1 : 0;
}
/* Offsets count from the start of the file, whatever origin says. */
static int32_t SeekFile(HostFile* self, int32_t origin, uint32_t offset) {
  (void)origin;
  return fseek((FILE*)self->hostWord0, (long)offset, SEEK_SET) == 0 ? 0 : 1;
}
static int32_t TellFile(HostFile* self, uint32_t* offset) {
  long at = ftell((FILE*)self->hostWord0);
  *offset = (uint32_t)at;
  return at < 0 ? 1 : 0;
}

/* Set by the document break in OutBreak; it stops the read loop in main and decides the exit code. */
static int ended;
static int32_t OutChar(int32_t ch, VwHostWord u1, VwHostWord u2) {
  (void)u1;
  (void)u2;
  putchar(ch);
  return 0;
}
static int32_t OutBreak(int32_t kind, int32_t zero, VwHostWord u1, VwHostWord u2) {
  (void)zero;
  (void)u1;
  (void)u2;
  if (kind == VW_BREAK_PARAGRAPH) putchar('\n');
  if (kind == VW_BREAK_DOCUMENT) ended = 1;
  return 0;
}

int main(int argc, char** argv) {
  FILE* in = argc == 2 ? fopen(argv[1], "rb") : NULL;
  if (in == NULL) {
    fprintf(stderr, "usage: filter_text DOCUMENT (an existing file)\n");
    return 2;
  }
  /* Filled by position, so the order must follow HostFile: the host word that the callbacks cast
     back to FILE*, then read, a 0, seek and tell. */
  HostFile file = {(uintptr_t)in, ReadFile, 0, SeekFile, TellFile};
  ProcRecord* proc = VwAllocProc();
  FileBuffer* buffer = NULL;
  VwLocalUp(&file, &buffer, proc);
  VwSetSoRtn(VW_OUT_CHAR, VW_SO_ROUTINE(OutChar), proc);
  VwSetSoRtn(VW_OUT_BREAK, VW_SO_ROUTINE(OutBreak), proc);
  FileIdInfo info;
  memset(&info, 0, sizeof info);
  if (VwStreamOpen(buffer, VW_TYPE_WRITE_A, NULL, &info, proc) != 0) {
    fprintf(stderr, "%s: not a document the filter reads\n", argv[1]);
    return 1;
  }
  /* The precision stops printing at the array's size, even if the name fills it without a NUL. */
  printf("%.*s\n", (int)sizeof info.typeName, info.typeName);
  VwStreamSection(NULL, proc);
  /* The cap ends the loop for a document that never reports its end; the program then returns 1. */
  for (int reads = 0; !ended && reads < 100000; ++reads) VwStreamRead(buffer, proc);
  HostFile* back = NULL;
  /* The stream is closed last, after the buffer whose callbacks use it and the record are
     released. */
  VwLocalDown(buffer, &back);
  VwFreeProc(proc);
  fclose(in);
  return ended ? 0 : 1;
}
