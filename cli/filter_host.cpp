/*
 * Runs the document filter over one file and passes what it reports to a FilterOutput. RunFilter
 * opens the file, detects its signature and gives the filter a HostFile whose callbacks read the
 * descriptor, then installs one thunk for each output slot. During a read the filter calls the
 * thunks, which find the shared Context through the first host word and count what they pass on.
 * Those counts, with the errno kept in FdFile, decide when reading stops and which status is
 * returned. The order matters: process record and file buffer, routines and host words, open,
 * section, reads, and the release last.
 */
#include "filter_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace pfsconv {
namespace {

// The entry points, learned once from the library's own table.
const FilterRoutineTable& Routines() {
  // A local static is initialised once even when several worker threads arrive here together.
  static const FilterRoutineTable table = [] {
    FilterRoutineTable t{};
    VwGetRtns(&t, 19);
    return t;
  }();
  return table;
}

// The host's file: an fd read with read, lseek and tell through HostFile.
struct FdFile {
  HostFile host{};
  int fd = -1;
  // Kept beside the callbacks' own answers, because the filter's results do not carry the errno;
  // RunFilter looks here after the open and after each read.
  int error = 0;  // errno of the first failed read or seek
};

// RunFilter stores the address of its FdFile in this word, so the FdFile must not move or go away
// while the filter holds the host file.
FdFile* Owner(HostFile* self) { return reinterpret_cast<FdFile*>(self->hostWord0); }

// Reads on until `count` bytes are in or the file ends, so short reads of the system do not reach
// the filter. A failure after some bytes still answers 0 with those bytes: with 512 asked and an
// error after 300, the filter gets 300 and the errno waits in `error`.
std::int32_t FdRead(HostFile* self, void* dest, std::uint32_t count, std::uint32_t* bytesRead) {
  FdFile* file = Owner(self);
  auto* out = static_cast<char*>(dest);
  std::uint32_t done = 0;
  while (done < count) {
    ssize_t got = ::read(file->fd, out + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      if (file->error == 0) file->error = errno;
      *bytesRead = done;
      return done > 0 ? 0 : 1;
    }
    if (got == 0) break;
    done += static_cast<std::uint32_t>(got);
  }
  *bytesRead = done;
  return 0;
}

// Offsets count from the start of the file, whatever the origin says.
std::int32_t FdSeek(HostFile* self, std::int32_t /*origin*/, std::uint32_t offset) {
  FdFile* file = Owner(self);
  if (::lseek(file->fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    if (file->error == 0) file->error = errno;
    return 1;
  }
  return 0;
}

std::int32_t FdTell(HostFile* self, std::uint32_t* offset) {
  // Moving by 0 from the current position reports the offset without changing it.
  off_t at = ::lseek(Owner(self)->fd, 0, SEEK_CUR);
  if (at < 0) return 1;
  *offset = static_cast<std::uint32_t>(at);
  return 0;
}

// What the output routines find in the host words.
struct Context {
  FilterOutput* output = nullptr;
  bool stopAtParagraphs = true;
  bool documentEnded = false;
  // Both counts start again at 0 before each read; `documentEnded` stays set once it is.
  unsigned long calls = 0;    // in the current read
  unsigned long content = 0;  // calls that carry text or structure, in the current read
};

// The word is the Context's address, set by VwSetUser before the document is opened.
Context& Ctx(VwHostWord user1) { return *reinterpret_cast<Context*>(user1); }

// One thunk per slot, each of the slot's own type.
std::int32_t OnChar(std::int32_t ch, VwHostWord u1, VwHostWord) {
  Context& c = Ctx(u1);
  ++c.calls, ++c.content;
  c.output->Char(ch);
  return 0;
}
std::int32_t OnCharKind(std::int32_t ch, std::int32_t kind, VwHostWord u1, VwHostWord) {
  Context& c = Ctx(u1);
  ++c.calls, ++c.content;
  c.output->CharKind(ch, kind);
  return 0;
}
std::int32_t OnMark(std::int32_t code, std::int32_t zero, VwHostWord u1, VwHostWord) {
  Context& c = Ctx(u1);
  ++c.calls, ++c.content;
  c.output->Mark(code, zero);
  return 0;
}
// Formatting raises `calls` but not `content`, so a read that sends nothing else ends the loop in
// RunFilter.
std::int32_t OnAttr(std::int32_t attribute, std::int32_t state, VwHostWord u1, VwHostWord) {
  ++Ctx(u1).calls;
  Ctx(u1).output->Attr(attribute, state);
  return 0;
}
std::int32_t OnHeight(std::int32_t height, VwHostWord u1, VwHostWord) {
  ++Ctx(u1).calls;
  Ctx(u1).output->Height(height);
  return 0;
}
std::int32_t OnAlign(std::int32_t alignment, VwHostWord u1, VwHostWord) {
  ++Ctx(u1).calls;
  Ctx(u1).output->Align(alignment);
  return 0;
}
std::int32_t OnIndents(std::int32_t left, std::int32_t second, std::int32_t first, VwHostWord u1,
                       VwHostWord) {
  ++Ctx(u1).calls;
  Ctx(u1).output->Indents(left, second, first);
  return 0;
}
std::int32_t OnTabsBegin(VwHostWord u1, VwHostWord) {
  ++Ctx(u1).calls;
  Ctx(u1).output->TabsBegin();
  return 0;
}
std::int32_t OnTabsEnd(VwHostWord u1, VwHostWord) {
  ++Ctx(u1).calls;
  Ctx(u1).output->TabsEnd();
  return 0;
}
std::int32_t OnTab(const TabStopRecord* stop, VwHostWord u1, VwHostWord) {
  ++Ctx(u1).calls;
  // A null stop is counted as a call but not passed on.
  if (stop != nullptr) Ctx(u1).output->Tab(*stop);
  return 0;
}
std::int32_t OnMargins(std::int32_t left, std::int32_t right, VwHostWord u1, VwHostWord) {
  ++Ctx(u1).calls;
  Ctx(u1).output->Margins(left, right);
  return 0;
}
std::int32_t OnRegion(std::int32_t region, std::int32_t three, VwHostWord u1, VwHostWord) {
  Context& c = Ctx(u1);
  ++c.calls, ++c.content;
  c.output->Region(region, three);
  return 0;
}
std::int32_t OnBreak(std::int32_t kind, std::int32_t zero, VwHostWord u1, VwHostWord) {
  Context& c = Ctx(u1);
  ++c.calls, ++c.content;
  // Only a paragraph break can be answered with 1, and only when the settings ask for it; the
  // output is told the same answer that the filter gets.
  std::int32_t answer = kind == VW_BREAK_PARAGRAPH && c.stopAtParagraphs ? 1 : 0;
  if (kind == VW_BREAK_DOCUMENT) c.documentEnded = true;
  c.output->Break(kind, zero, answer);
  return answer;
}
std::int32_t OnSectionKind(std::int32_t kind, VwHostWord u1, VwHostWord) {
  ++Ctx(u1).calls;
  Ctx(u1).output->SectionKind(kind);
  return 0;
}
std::int32_t OnSpacing(std::int32_t one, std::int32_t spacing, std::int32_t zero1,
                       std::int32_t zero2, VwHostWord u1, VwHostWord) {
  ++Ctx(u1).calls;
  Ctx(u1).output->Spacing(one, spacing, zero1, zero2);
  return 0;
}

// Through void(*)(void), the generic function pointer type, as the slot table wants.
template <typename Fn>
VwSoRoutine AsSo(Fn fn) {
  // A function pointer may be cast and stored like this, but has to be cast back to its own type
  // before it is called.
  return reinterpret_cast<VwSoRoutine>(reinterpret_cast<void (*)()>(fn));
}

// Calls through one table of entry points.
class Filter {
 public:
  explicit Filter(const FilterRoutineTable& table) : table_(table) {}
  template <typename Fn>
  Fn Entry(int slot) const {
    // Slots are numbered from 1 and the array from 0, so slot 1 is table_.slot[0]. The cast is
    // unchecked: `Fn` must be the type of the routine in that slot.
    return reinterpret_cast<Fn>(table_.slot[slot - 1]);
  }

 private:
  const FilterRoutineTable& table_;
};

void SetRoutines(const Filter& filter, ProcRecord* proc) {
  // Naming the slot's type in each AsSo makes the compiler refuse a thunk whose parameters do not
  // match it; without it the cast would hide the mismatch.
  auto set = filter.Entry<decltype(&VwSetSoRtn)>(VW_RTN_SET_SO_RTN);
  set(VW_OUT_CHAR, AsSo<OutCharFn>(OnChar), proc);
  set(VW_OUT_CHAR_KIND, AsSo<OutCharKindFn>(OnCharKind), proc);
  set(VW_OUT_MARK, AsSo<OutMarkFn>(OnMark), proc);
  set(VW_OUT_ATTR, AsSo<OutAttrFn>(OnAttr), proc);
  set(VW_OUT_HEIGHT, AsSo<OutHeightFn>(OnHeight), proc);
  set(VW_OUT_ALIGN, AsSo<OutAlignFn>(OnAlign), proc);
  set(VW_OUT_INDENTS, AsSo<OutIndentsFn>(OnIndents), proc);
  set(VW_OUT_TABS_BEGIN, AsSo<OutTabsBeginFn>(OnTabsBegin), proc);
  set(VW_OUT_TABS_END, AsSo<OutTabsEndFn>(OnTabsEnd), proc);
  set(VW_OUT_TAB, AsSo<OutTabFn>(OnTab), proc);
  set(VW_OUT_MARGINS, AsSo<OutMarginsFn>(OnMargins), proc);
  set(VW_OUT_REGION, AsSo<OutRegionFn>(OnRegion), proc);
  set(VW_OUT_BREAK, AsSo<OutBreakFn>(OnBreak), proc);
  set(VW_OUT_SECTION_KIND, AsSo<OutSectionKindFn>(OnSectionKind), proc);
  set(VW_OUT_SPACING, AsSo<OutSpacingFn>(OnSpacing), proc);
}

// Reads what the identification bytes need, however short the file is.
bool ReadPrefix(int fd, std::uint8_t* dest, std::size_t want, std::size_t& got, int& error) {
  got = 0;
  while (got < want) {
    // pread leaves the file offset alone, so the filter still starts at byte 0 afterwards.
    ssize_t n = ::pread(fd, dest + got, want - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    // The end of the file is no failure: a 5-byte file answers true with `got` at 5.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Closes the descriptor the pointer refers to and frees no memory, as the int belongs to the
// FdFile on the stack.
struct Closer {
  void operator()(const int* fd) const {
    if (fd != nullptr && *fd >= 0) ::close(*fd);
  }
};

}  // namespace

// The name may fill its whole array without a closing NUL, so the length is bounded by the array's
// size.
std::string TypeName(const FileIdInfo& info) {
  return std::string(info.typeName, strnlen(info.typeName, sizeof info.typeName));
}

HostResult RunFilter(const std::string& path, FilterOutput* output, const HostSettings& settings) {
  HostResult result;
  FdFile file;
  // The filter seeks, so a pipe cannot be read; and opening a named pipe that
  // nobody writes would wait for ever. Both are refused before the open,
  // which does not wait either (O_NONBLOCK) on a device.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    result.status = HostStatus::CannotOpen;
    result.detail = "a pipe, not a file (the document must be read from a file)";
    return result;
  }
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file.fd < 0) {
    result.status = HostStatus::CannotOpen;
    result.detail = std::strerror(errno);
    return result;
  }
  // Declared after `file`, hence destroyed before it, while the descriptor can still be read;
  // every return from here on closes it.
  std::unique_ptr<int, Closer> closer(&file.fd);
  // O_NONBLOCK was wanted for the open alone; the filter's reads should wait for their data.
  if (int flags = ::fcntl(file.fd, F_GETFL); flags >= 0) {
    ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  if (::fstat(file.fd, &st) == 0) {
    // Opening a directory for reading succeeds, so it has to be refused here.
    if (S_ISDIR(st.st_mode)) {
      result.status = HostStatus::CannotOpen;
      result.detail = std::strerror(EISDIR);
      return result;
    }
    result.size = static_cast<std::uint64_t>(st.st_size);
  }

  std::uint8_t prefix[kSignatureSpan];
  std::size_t got = 0;
  int error = 0;
  if (!ReadPrefix(file.fd, prefix, sizeof prefix, got, error)) {
    result.status = HostStatus::IoError;
    result.detail = std::strerror(error);
    return result;
  }
  result.signature = DetectSignature(prefix, got);

  file.host.hostWord0 = reinterpret_cast<std::uintptr_t>(&file);
  file.host.read = FdRead;
  file.host.seek = FdSeek;
  file.host.tell = FdTell;

  // Filter keeps a reference, so a table given in the settings must outlive this call.
  Filter filter(settings.routines != nullptr ? *settings.routines : Routines());
  FilterOutput silent;
  Context context;
  // Without an output the calls go to a silent one, which spares each thunk a test for null.
  context.output = output != nullptr ? output : &silent;
  context.stopAtParagraphs = settings.stopAtParagraphs;

  ProcRecord* proc = filter.Entry<decltype(&VwAllocProc)>(VW_RTN_ALLOC_PROC)();
  if (proc == nullptr) {
    result.status = HostStatus::IoError;
    result.detail = "out of memory";
    return result;
  }
  FileBuffer* fb = nullptr;
  filter.Entry<decltype(&VwLocalUp)>(VW_RTN_LOCAL_UP)(&file.host, &fb, proc);
  // Every return after this point must call it once, since nothing else frees the process record.
  // The file buffer goes first and may be null when VwLocalUp gave none.
  auto release = [&] {
    if (fb != nullptr) {
      HostFile* back = nullptr;
      filter.Entry<decltype(&VwLocalDown)>(VW_RTN_LOCAL_DOWN)(fb, &back);
    }
    filter.Entry<decltype(&VwFreeProc)>(VW_RTN_FREE_PROC)(proc);
  };
  if (fb == nullptr) {
    release();
    result.status = HostStatus::IoError;
    result.detail = "out of memory";
    return result;
  }
  SetRoutines(filter, proc);
  filter.Entry<decltype(&VwSetUser)>(VW_RTN_SET_USER)(
      reinterpret_cast<VwHostWord>(&context), reinterpret_cast<VwHostWord>(context.output), proc);

  // An unknown file gets the last id; the filter then refuses it by itself.
  std::int16_t typeId = result.signature.recognised
                            ? result.signature.typeId
                            : static_cast<std::int16_t>(VW_TYPE_FIRST_CHOICE_3);
  std::int16_t opened = filter.Entry<decltype(&VwStreamOpen)>(VW_RTN_STREAM_OPEN)(
      fb, typeId, nullptr, &result.info, proc);
  // Tested before the filter's answer, because a failed read can also make the filter refuse the
  // file, which would then be reported as NotPfs.
  if (file.error != 0) {
    release();
    result.status = HostStatus::IoError;
    result.detail = std::strerror(file.error);
    return result;
  }
  // The filter and the signature must agree. When both refuse, the file is simply NotPfs without a
  // detail; when only one does, the detail names the disagreement.
  if (opened != 0 || !result.signature.recognised) {
    release();
    result.status = HostStatus::NotPfs;
    if (opened == 0) result.detail = "the filter accepts a file whose signature it should refuse";
    if (opened != 0 && result.signature.recognised) {
      result.detail =
          "the filter refuses a file that carries the signature \"" + result.signature.text + "\"";
    }
    return result;
  }
  // Only a document that opened reaches the output, so a refused one writes nothing.
  context.output->HostStep("VwStreamOpen id=" + std::to_string(typeId) + " result=" +
                           std::to_string(opened) + " type=\"" + TypeName(result.info) + "\"");
  // Fetched before the open-only return, so that such a caller gets the save block too.
  filter.Entry<decltype(&VwGetData)>(VW_RTN_GET_DATA)(result.saveBlock.data(), proc);
  if (settings.openOnly) {
    release();
    result.status = HostStatus::Converted;
    return result;
  }

  filter.Entry<decltype(&VwStreamSection)>(VW_RTN_STREAM_SECTION)(nullptr, proc);
  auto read = filter.Entry<decltype(&VwStreamRead)>(VW_RTN_STREAM_READ);
  // Every read but a few at the headers and footers consumes a line end, so
  // more reads than bytes means the filter goes round without getting on.
  const std::uint64_t readLimit = result.size + 16;
  // Stands unless the document break arrives; the other ways out of the loop leave it.
  result.status = HostStatus::Incomplete;
  // A 100-byte file gets at most 116 reads, and an empty one 16.
  while (result.reads < readLimit) {
    context.calls = 0;
    context.content = 0;
    ++result.reads;
    context.output->HostStep("VwStreamRead");
    read(fb, proc);
    // Comes before the test for the end, so a document cut short by a read error is not taken as
    // converted.
    if (file.error != 0) break;
    if (context.documentEnded) {
      result.status = HostStatus::Converted;
      break;
    }
    // Text and structure raise both counts, so no calls implies no content; `calls` is kept apart
    // for the choice of message below.
    if (context.calls == 0 || context.content == 0) break;
  }
  if (result.status == HostStatus::Incomplete) {
    result.detail = context.calls == 0 ? "a read of the filter sent nothing"
                                       : "the filter stopped before the end of the document";
  }
  release();
  // An I/O error replaces the Incomplete status and its detail, as the system's reason says more
  // than a filter that stopped early.
  if (file.error != 0) {
    result.status = HostStatus::IoError;
    result.detail = std::strerror(file.error);
  }
  return result;
}

}  // namespace pfsconv
