// How close the filter comes to the limit of its interface. For each layout
// family it reads a generated document of ordinary prose, in the dense mix
// and in the plain one (kit/bench_document.h), through
// VwStreamRead of the shared library, loaded as a host loads it, with output
// routines that do nothing; in the same run, interleaved, it times
//   - the bare loop: the same bytes read through the same HostFile in blocks
//     of 2048 and the same no-op OutChar called once per byte, and
//   - the floor: a library with the same entry points that only forwards
//     each byte to OutChar,
// and prints the speed of the fastest run of each and the ratios. It also counts the
// host's read, seek and tell calls against one read per block, and explains
// every extra read by a seek back across a block edge; it exits with 3 when
// some read is not so explained.
//
//   filter_bench [--size BYTES] [--runs N] [--filter LIB] [--floor LIB] [--family NAME]
//                [--prose dense|plain] [--tsv]
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/bench_document.h"
#include "pfsfilter.h"

namespace {

constexpr std::uint32_t kBlock = 2048;

// An in-memory file behind a HostFile, counting what the filter asks of it.
class BenchFile {
 public:
  explicit BenchFile(const ByteVec& data) : data_(data) {
    host_.hostWord0 = reinterpret_cast<std::uintptr_t>(this);
    host_.read = &Read;
    host_.seek = &Seek;
    host_.tell = &Tell;
  }
  HostFile* host() { return &host_; }

  std::uint64_t reads = 0, seeks = 0, tells = 0;
  // Seeks to an offset before the end of the last read: across a block
  // edge, since the filter seeks inside its block without the host.
  std::uint64_t seeksBack = 0;

 private:
  static BenchFile* Self(HostFile* h) { return reinterpret_cast<BenchFile*>(h->hostWord0); }

  static std::int32_t Read(HostFile* h, void* dest, std::uint32_t count, std::uint32_t* got) {
    BenchFile* f = Self(h);
    ++f->reads;
    const std::size_t left = f->position_ < f->data_.size() ? f->data_.size() - f->position_ : 0;
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(count, left));
    if (n > 0) std::memcpy(dest, f->data_.data() + f->position_, n);
    f->position_ += n;
    f->lastReadEnd_ = f->position_;
    *got = n;
    return 0;
  }
  static std::int32_t Seek(HostFile* h, std::int32_t, std::uint32_t offset) {
    BenchFile* f = Self(h);
    ++f->seeks;
    if (offset < f->lastReadEnd_) ++f->seeksBack;
    f->position_ = offset;
    return 0;
  }
  static std::int32_t Tell(HostFile* h, std::uint32_t* offset) {
    BenchFile* f = Self(h);
    ++f->tells;
    *offset = static_cast<std::uint32_t>(f->position_);
    return 0;
  }

  HostFile host_{};
  const ByteVec& data_;
  std::size_t position_ = 0;
  std::size_t lastReadEnd_ = 0;
};

// Host calls of one conversion, and whether they are what the filter should
// make: one read per block, and one more for each seek back across a block
// edge. The read after a seek back starts at the seek's target, which moves
// the edges of the later blocks, so the end of the file may take one read
// more.
struct HostCalls {
  explicit HostCalls(const BenchFile& f, std::size_t size)
      : blocks((size + kBlock - 1) / kBlock),
        reads(f.reads),
        seeksBack(f.seeksBack),
        seeks(f.seeks),
        tells(f.tells) {}
  std::uint64_t Extra() const { return reads > blocks ? reads - blocks : 0; }
  bool Explained() const { return Extra() <= seeksBack + (seeksBack > 0 ? 1 : 0); }
  std::uint64_t blocks, reads, seeksBack, seeks, tells;
};

// The host's output routines: nothing but the document end is noted.
struct HostState {
  bool ended = false;
};

__attribute__((noinline)) std::int32_t NoOpChar(std::int32_t, VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOp2(std::int32_t, std::int32_t, VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOp1(std::int32_t, VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOp0(VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOpTab(const TabStopRecord*, VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOp3(std::int32_t, std::int32_t, std::int32_t, VwHostWord, VwHostWord) { return 0; }
std::int32_t NoOp4(std::int32_t, std::int32_t, std::int32_t, std::int32_t, VwHostWord, VwHostWord) {
  return 0;
}
std::int32_t Break(std::int32_t kind, std::int32_t, VwHostWord u1, VwHostWord) {
  if (kind == VW_BREAK_DOCUMENT) reinterpret_cast<HostState*>(u1)->ended = true;
  return 0;
}

template <typename Fn>
VwSoRoutine Generic(Fn fn) {
  return reinterpret_cast<VwSoRoutine>(reinterpret_cast<void (*)(void)>(fn));
}

// The entry points a host needs, taken from a loaded library.
struct Library {
  explicit Library(const std::string& path) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      std::fprintf(stderr, "filter_bench: %s\n", dlerror());
      std::exit(1);
    }
    Take(allocProc, "VwAllocProc");
    Take(freeProc, "VwFreeProc");
    Take(localUp, "VwLocalUp");
    Take(localDown, "VwLocalDown");
    Take(setSoRtn, "VwSetSoRtn");
    Take(setUser, "VwSetUser");
    Take(streamOpen, "VwStreamOpen");
    Take(streamSection, "VwStreamSection");
    Take(streamRead, "VwStreamRead");
  }
  template <typename Fn>
  void Take(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (fn == nullptr) {
      std::fprintf(stderr, "filter_bench: no %s in the library\n", name);
      std::exit(1);
    }
  }

  void* handle = nullptr;
  decltype(&VwAllocProc) allocProc = nullptr;
  decltype(&VwFreeProc) freeProc = nullptr;
  decltype(&VwLocalUp) localUp = nullptr;
  decltype(&VwLocalDown) localDown = nullptr;
  decltype(&VwSetSoRtn) setSoRtn = nullptr;
  decltype(&VwSetUser) setUser = nullptr;
  decltype(&VwStreamOpen) streamOpen = nullptr;
  decltype(&VwStreamSection) streamSection = nullptr;
  decltype(&VwStreamRead) streamRead = nullptr;
};

// The library's place in memory moves its speed by up to a fifth, through
// the branch predictors that its code addresses share with the host's: so
// every run loads a copy of its own, mapped wherever the loader puts it.
std::vector<Library> LoadCopies(const std::string& path, int count) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "filter_bench: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<char> bytes;
  char chunk[1 << 16];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(in);
  const char* tmp = std::getenv("TMPDIR");
  std::vector<Library> copies;
  for (int i = 0; i < count; ++i) {
    std::string name =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/filter_bench-XXXXXX";
    const int fd = mkstemp(name.data());
    std::FILE* out = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
      std::fprintf(stderr, "filter_bench: cannot write a copy of %s\n", path.c_str());
      std::exit(1);
    }
    copies.emplace_back(name);
    unlink(name.c_str());  // the mapping outlives the name
  }
  return copies;
}

// One whole conversion, as a host drives it.
void Convert(const Library& lib, BenchFile& file, std::int16_t typeId) {
  HostState state;
  ProcRecord* proc = lib.allocProc();
  FileBuffer* fb = nullptr;
  lib.localUp(file.host(), &fb, proc);
  lib.setSoRtn(VW_OUT_CHAR, Generic(&NoOpChar), proc);
  lib.setSoRtn(VW_OUT_CHAR_KIND, Generic(&NoOp2), proc);
  lib.setSoRtn(VW_OUT_MARK, Generic(&NoOp2), proc);
  lib.setSoRtn(VW_OUT_ATTR, Generic(&NoOp2), proc);
  lib.setSoRtn(VW_OUT_HEIGHT, Generic(&NoOp1), proc);
  lib.setSoRtn(VW_OUT_ALIGN, Generic(&NoOp1), proc);
  lib.setSoRtn(VW_OUT_INDENTS, Generic(&NoOp3), proc);
  lib.setSoRtn(VW_OUT_TABS_BEGIN, Generic(&NoOp0), proc);
  lib.setSoRtn(VW_OUT_TABS_END, Generic(&NoOp0), proc);
  lib.setSoRtn(VW_OUT_TAB, Generic(&NoOpTab), proc);
  lib.setSoRtn(VW_OUT_MARGINS, Generic(&NoOp2), proc);
  lib.setSoRtn(VW_OUT_REGION, Generic(&NoOp2), proc);
  lib.setSoRtn(VW_OUT_BREAK, Generic(&Break), proc);
  lib.setSoRtn(VW_OUT_SECTION_KIND, Generic(&NoOp1), proc);
  lib.setSoRtn(VW_OUT_SPACING, Generic(&NoOp4), proc);
  lib.setUser(reinterpret_cast<VwHostWord>(&state), 0, proc);
  FileIdInfo info{};
  if (lib.streamOpen(fb, typeId, nullptr, &info, proc) != 0) {
    std::fprintf(stderr, "filter_bench: the document was refused\n");
    std::exit(1);
  }
  lib.streamSection(nullptr, proc);
  // The host never stops the reading, so one call should reach the end.
  for (int reads = 0; !state.ended; ++reads) {
    if (reads == 16) {
      std::fprintf(stderr, "filter_bench: the document never ended\n");
      std::exit(1);
    }
    lib.streamRead(fb, proc);
  }
  HostFile* back = nullptr;
  lib.localDown(fb, &back);
  lib.freeProc(proc);
}

// The bare loop: every byte through the host's read and OutChar, nothing else.
void BareLoop(BenchFile& file) {
  HostFile* host = file.host();
  // Read through a volatile, so that the call stays a call through a pointer.
  OutCharFn volatile routine = &NoOpChar;
  const OutCharFn out = routine;
  std::uint8_t block[kBlock];
  HostState state;
  const auto u1 = reinterpret_cast<VwHostWord>(&state);
  for (;;) {
    std::uint32_t got = 0;
    if (host->read(host, block, kBlock, &got) != 0 || got == 0) break;
    for (std::uint32_t i = 0; i < got; ++i) out(block[i], u1, 0);
  }
}

template <typename Fn>
double Seconds(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// On a shared machine other work only ever slows a run down, and by up to
// a third: the same library in both columns gave medians 0.8 to 1.2 apart
// under load, the fastest runs 0.97 to 1.00. So each column is its fastest run.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct Options {
  // Short runs and many of them: under load a run of 2 MiB escapes the
  // other work more often than a long one, and its fastest is the measure.
  std::size_t size = 2u << 20;
  int runs = 41;
  std::string filter = PFS_FILTER_LIBRARY;
  std::string floor = PFS_FLOOR_LIBRARY;
  std::string family;  // empty: every family
  std::string prose;   // empty: both mixes
  bool tsv = false;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--size" && more) {
      o.size = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--runs" && more) {
      o.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--filter" && more) {
      o.filter = argv[++i];
    } else if (a == "--floor" && more) {
      o.floor = argv[++i];
    } else if (a == "--family" && more) {
      o.family = argv[++i];
    } else if (a == "--prose" && more &&
               (argv[i + 1] == std::string("dense") || argv[i + 1] == std::string("plain"))) {
      o.prose = argv[++i];
    } else if (a == "--tsv") {
      o.tsv = true;
    } else {
      std::fprintf(stderr,
                   "usage: filter_bench [--size BYTES] [--runs N] [--filter LIB] [--floor LIB] "
                   "[--family NAME] [--prose dense|plain] [--tsv]\n");
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const std::vector<Library> filters = LoadCopies(o.filter, o.runs);
  const std::vector<Library> floors = LoadCopies(o.floor, o.runs);

  if (o.tsv) {
    std::printf(
        "family\tbytes\tbare_mbs\tfilter_mbs\tfloor_mbs\tfilter_ratio\tfloor_ratio\tblocks\treads\t"
        "extra_reads\tseeks_back\tseeks\ttells\texplained\tfilter_to_floor\n");
  } else {
    std::printf("%d runs each, interleaved; the fastest of each. MB/s = 10^6 bytes per second.\n",
                o.runs);
    std::printf("%-18s %6s %7s %7s %7s %7s %7s %7s | %6s %6s %6s %6s %6s %6s\n", "family", "MiB",
                "bare", "filter", "floor", "f/bare", "fl/bare", "f/floor", "blocks", "reads",
                "extra", "s-back", "seeks", "tells");
  }
  bool allExplained = true;
  for (const auto& [prose, suffix] :
       {std::pair{BenchProse::kDense, "dense"}, std::pair{BenchProse::kPlain, "plain"}}) {
    if (!o.prose.empty() && o.prose != suffix) continue;
    for (const BenchFamily& family : kBenchFamilies) {
      if (!o.family.empty() && o.family != family.name) continue;
      const std::string name =
          std::string(family.name) + (prose == BenchProse::kPlain ? " plain" : "");
      const DocumentSpec spec = BenchDocumentSpec(family, o.size, prose);
      const ByteVec data = Build(spec);
      const std::int16_t typeId = TypeIdFor(spec);

      BenchFile counted(data);
      Convert(filters[0], counted, typeId);
      const HostCalls calls(counted, data.size());
      allExplained = allExplained && calls.Explained();

      std::vector<double> bare, filtered, floored;
      for (int r = 0; r < o.runs; ++r) {
        BenchFile a(data), b(data), c(data);
        bare.push_back(Seconds([&] { BareLoop(a); }));
        filtered.push_back(Seconds([&] { Convert(filters[r], b, typeId); }));
        floored.push_back(Seconds([&] { Convert(floors[r], c, typeId); }));
      }
      const double mb = static_cast<double>(data.size()) / 1e6;
      const double tb = Fastest(bare), tf = Fastest(filtered), tl = Fastest(floored);
      const auto n = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
      if (o.tsv) {
        std::printf(
            "%s\t%zu\t%.1f\t%.1f\t%.1f\t%.3f\t%.3f\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%s\t%.3f\n",
            name.c_str(), data.size(), mb / tb, mb / tf, mb / tl, tb / tf, tb / tl, n(calls.blocks),
            n(calls.reads), n(calls.Extra()), n(calls.seeksBack), n(calls.seeks), n(calls.tells),
            calls.Explained() ? "yes" : "no", tl / tf);
      } else {
        std::printf(
            "%-18s %6.1f %7.1f %7.1f %7.1f %7.3f %7.3f %7.3f | %6llu %6llu %6llu %6llu %6llu "
            "%6llu%s\n",
            name.c_str(), static_cast<double>(data.size()) / (1 << 20), mb / tb, mb / tf, mb / tl,
            tb / tf, tb / tl, tl / tf, n(calls.blocks), n(calls.reads), n(calls.Extra()),
            n(calls.seeksBack), n(calls.seeks), n(calls.tells),
            calls.Explained() ? "" : "  more reads than the blocks and the seeks back");
      }
    }
  }
  if (!o.tsv) {
    std::printf(
        "extra: reads beyond one per block; each seek back across a block edge (s-back) "
        "costs one.\n");
  }
  return allExplained ? 0 : 3;
}
