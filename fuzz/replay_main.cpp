// Runs the fuzz entry point without libFuzzer: over each file given, then
// over seeded mutations of them (flipped, truncated and spliced bytes), so
// the normal test suite exercises the same host loop on corrupt input.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  constexpr int kMutationsPerFile = 300;
  std::mt19937 rng(20261222);
  int runs = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot open %s\n", argv[i]);
      return 2;
    }
    std::vector<std::uint8_t> seed((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    ++runs;
    for (int m = 0; m < kMutationsPerFile && !seed.empty(); ++m) {
      std::vector<std::uint8_t> v = seed;
      switch (m % 3) {
        case 0:  // flip bytes
          for (int k = 0; k < 8; ++k) v[rng() % v.size()] = static_cast<std::uint8_t>(rng());
          break;
        case 1:  // truncate
          v.resize(rng() % v.size());
          break;
        default:  // overwrite a run with one of the format's control bytes
          for (std::size_t k = rng() % v.size(), n = 0; k < v.size() && n < 16; ++k, ++n) {
            static const std::uint8_t kBytes[] = {0, 1, 2, 3, 7, 12, 13, 14, 42, 0x80, 0xC0, 0xFF};
            v[k] = kBytes[rng() % sizeof kBytes];
          }
          break;
      }
      LLVMFuzzerTestOneInput(v.data(), v.size());
      ++runs;
    }
  }
  std::printf("fuzz replay: %d inputs, no crash, no hang\n", runs);
  return 0;
}
