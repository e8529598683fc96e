// Drives the filter as a host would over arbitrary bytes: open, then read to
// the end of the document with a host that stops at paragraphs the input
// picks; then once more from a SaveBlock taken from the input itself, as a
// host restoring whatever it stored might.
#include <cstdint>

#include "fuzz_host.h"
#include "pfsfilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  FuzzHost in;
  InitFuzzHost(in, data, size);
  const FuzzDocument doc = OpenFuzzDocument(&in);
  if (doc.opened == 0) {
    VwStreamSection(nullptr, doc.proc);
    ReadToEnd(doc.fb, doc.proc, &in);

    if (size >= VW_SAVE_BLOCK_SIZE) {
      in.ended = false;
      in.calls = 0;
      VwSetData(data + size - VW_SAVE_BLOCK_SIZE, doc.proc);
      VwStreamSeek(doc.fb, doc.proc);
      ReadToEnd(doc.fb, doc.proc, &in);
    }
  }
  CloseFuzzDocument(doc);
  return 0;
}
