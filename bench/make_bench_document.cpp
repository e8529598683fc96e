// Writes a benchmark document of one layout family to a file:
//   make_bench_document FAMILY SIZE OUT
// FAMILY is layouts1to3, layouts4to5, layout6gen2 or layout6gen3; SIZE is
// in bytes and may end in K or M (binary multiples).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/bench_document.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FAMILY SIZE OUT\n", argv[0]);
    return 2;
  }
  const BenchFamily* family = nullptr;
  for (const BenchFamily& f : kBenchFamilies) {
    if (std::strcmp(f.name, argv[1]) == 0) family = &f;
  }
  char* end = nullptr;
  unsigned long long size = std::strtoull(argv[2], &end, 10);
  if (*end == 'K') size <<= 10, ++end;
  if (*end == 'M') size <<= 20, ++end;
  if (family == nullptr || *end != 0 || end == argv[2]) {
    std::fprintf(stderr, "%s: unknown family or size: %s %s\n", argv[0], argv[1], argv[2]);
    return 2;
  }
  const ByteVec file = BenchDocument(*family, static_cast<std::size_t>(size));
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
