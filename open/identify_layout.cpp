// Tells the layout of a document from the signatures at fixed offsets.
#include "open/identify_layout.h"

#include <cstring>

#include "input/file_buffer.h"
#include "interface/proc_record.h"

namespace {

// A byte past the end of the data takes part in comparisons as 255.
void FetchInto(FileBuffer* fb, std::uint8_t* dest, int count) {
  for (int i = 0; i < count; ++i) dest[i] = static_cast<std::uint8_t>(FetchByte(fb) & 0xFF);
}

// The fetched bytes carry no terminating zero, so the length is explicit; trailing blanks, as in
// "IBM   ", must match as well.
bool Matches(const std::uint8_t* bytes, const char* signature, std::size_t length) {
  return std::memcmp(bytes, signature, length) == 0;
}

}  // namespace

// Needs proc->fileBuffer set. A match rewinds to offset 0 so that the next reader starts at the
// first byte; a failure returns 1 with layoutCode unchanged and the position wherever the last
// fetch left it.
std::int16_t IdentifyLayout(ProcRecord* proc) {
  FileBuffer* fb = proc->fileBuffer;
  std::uint8_t first[9];
  BufferSeek(fb, 9);
  FetchInto(fb, first, 9);
  std::uint8_t generationChar = 0;
  // The signature fills offsets 9 to 17, so this is the byte at 18. Anything but '3' gives
  // generation 2, even in documents of other layouts.
  FetchInto(fb, &generationChar, 1);
  proc->generation = generationChar == '3' ? kGeneration3 : kGeneration2;
  if (Matches(first, "GERBILDOC", 9)) {
    proc->layoutCode = kLayoutFirstChoice;
    BufferSeek(fb, 0);
    return 0;
  }

  std::uint8_t signature[6];
  // The signature takes offsets 641 to 646, two bytes are passed over, and the version is read at
  // 649.
  BufferSeek(fb, 641);
  FetchInto(fb, signature, 6);
  SkipBytes(fb, 2);
  std::uint8_t version = 0;
  FetchInto(fb, &version, 1);

  std::uint8_t layout = 0;
  // With either signature, a version other than '1' or '2' leaves layout at 0, and the document is
  // reported as not recognised.
  if (Matches(signature, "WRD PC", 6) || Matches(signature, "TYPE 2", 6)) {
    if (version == '1') layout = kLayoutWriteA;
    if (version == '2') layout = kLayoutWriteB;
  } else if (Matches(signature, "IBM   ", 6)) {
    layout = kLayoutWritingAssistant;
  } else if (Matches(signature, "TYPE 3", 6)) {
    layout = kLayoutProWrite1;
  } else if (Matches(signature, "TYPE 4", 6)) {
    layout = kLayoutProWrite2;
  }
  if (layout == 0) return 1;
  proc->layoutCode = layout;
  BufferSeek(fb, 0);
  return 0;
}
