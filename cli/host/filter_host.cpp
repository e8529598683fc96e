// Runs one document through the filter, from the open to the last read.
#include "host/filter_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "host/header_damage.h"
#include "host/host_file.h"
#include "host/output_routines.h"
#include "identify/report.h"
#include "platform/files.h"

namespace pfsconv {
namespace {

// The entry points, learned once from the library's own table.
const FilterRoutineTable& Routines() {
  static const FilterRoutineTable table = [] {
    FilterRoutineTable t{};
    VwGetRtns(&t, 19);
    return t;
  }();
  return table;
}

// One document's instance record and file buffer, owned together: made by
// VwAllocProc and VwLocalUp, given back by VwLocalDown and VwFreeProc.
class FilterSession {
 public:
  FilterSession(const FilterRoutineTable& table, HostFile* file) : table_(table) {
    proc_ = Entry<decltype(&VwAllocProc)>(VW_RTN_ALLOC_PROC)();
    if (proc_ != nullptr) Entry<decltype(&VwLocalUp)>(VW_RTN_LOCAL_UP)(file, &buffer_, proc_);
  }
  FilterSession(const FilterSession&) = delete;
  FilterSession& operator=(const FilterSession&) = delete;
  ~FilterSession() { Release(); }

  // Both were made.
  bool ready() const { return proc_ != nullptr && buffer_ != nullptr; }
  ProcRecord* proc() const { return proc_; }
  FileBuffer* buffer() const { return buffer_; }

  template <typename Fn>
  Fn Entry(int slot) const {
    return reinterpret_cast<Fn>(table_.slot[slot - 1]);
  }

  void Release() {
    if (buffer_ != nullptr) {
      HostFile* back = nullptr;
      Entry<decltype(&VwLocalDown)>(VW_RTN_LOCAL_DOWN)(buffer_, &back);
      buffer_ = nullptr;
    }
    if (proc_ != nullptr) {
      Entry<decltype(&VwFreeProc)>(VW_RTN_FREE_PROC)(proc_);
      proc_ = nullptr;
    }
  }

 private:
  const FilterRoutineTable& table_;
  ProcRecord* proc_ = nullptr;
  FileBuffer* buffer_ = nullptr;
};

// A file or memory as the filter reads it, with what its routines found:
// the first failure, and whether a read found no more bytes; and the date
// of the document, "" when it has none.
struct HostInput {
  HostFile& host;
  const int& error;
  const bool& exhausted;
  std::string modified;
};

// The identification bytes and the header checked against the size, which
// `result` holds; true when the file stops inside the header.
bool Inspect(HostResult& result, const std::uint8_t* prefix, std::size_t got) {
  result.signature = DetectSignature(prefix, got);
  HeaderDamage header = CheckHeader(result.signature, prefix, got, result.size);
  result.warnings = std::move(header.faults);
  return header.cut;
}

// From the open to the last read, over an input whose size, identification
// bytes and header faults are in `result`.
HostResult Drive(HostResult result, bool headerCut, const HostInput& input, FilterOutput* output,
                 const HostSettings& settings);

// The size limit in effect: the settings', within what the filter reads.
std::uint64_t SizeLimit(const HostSettings& settings) {
  return settings.maxSize != 0 && settings.maxSize < kLargestInput ? settings.maxSize
                                                                   : kLargestInput;
}

}  // namespace

FilterBuild FilterBuildInfo() {
  auto info = reinterpret_cast<decltype(&VwGetInfo)>(Routines().slot[VW_RTN_GET_INFO - 1]);
  FilterBuild build;
  char date[12] = {};
  char time[9] = {};
  std::uint8_t count[2] = {};
  if (info(date, 8) == 1) build.date.assign(date, strnlen(date, sizeof date));
  if (info(time, 9) == 1) build.time.assign(time, strnlen(time, sizeof time));
  if (info(count, 6) == 1) build.typeCount = count[0] | (count[1] << 8);
  return build;
}

std::string TypeName(const FileIdInfo& info) {
  return std::string(info.typeName, strnlen(info.typeName, sizeof info.typeName));
}

struct FilterInput::Opened {
  explicit Opened(const HostSettings& given) : settings(given) {}
  HostSettings settings;
  HostResult result;   // as the open left it
  bool ready = false;  // opened: Read drives the filter
  bool headerCut = false;
  bool readOnce = false;  // the next Read starts by rewinding
  FdFile file;
  std::vector<std::uint8_t> standardInput;  // standard input, when it fits in memory
  std::optional<MemoryFile> memory;
  std::string modified;  // the document's date
};

FilterInput::FilterInput(const std::string& path, const HostSettings& settings)
    : opened_(std::make_unique<Opened>(settings)) {
  HostResult& result = opened_->result;
  FdFile& file = opened_->file;
  // The filter seeks, so a pipe cannot be read; and opening a named pipe that
  // nobody writes would wait for ever. Both are refused before the open,
  // which does not wait either (O_NONBLOCK) on a device.
  // "-" is standard input, read whole first: the filter seeks.
  const bool fromStdin = path == "-";
  platform::FileFacts st;
  if (!fromStdin && platform::Facts(path, st) && st.pipe) {
    result.status = HostStatus::CannotOpen;
    result.detail = "a pipe, not a file (the document must be read from a file)";
    return;
  }
  if (fromStdin) {
    StandardInput in = ReadStandardInput(SizeLimit(settings));
    if (in.error != 0) {
      result.status = in.scratchFailed ? HostStatus::ScratchFailed : HostStatus::CannotOpen;
      result.detail = std::strerror(in.error);
      if (in.scratchFailed) {
        result.detail = "cannot keep a copy in the scratch folder " + ScratchFolderShown() + ": " +
                        result.detail;
      }
      return;
    }
    if (in.fd < 0) {
      result.size = in.bytes.size();
      // Its date, as a file's, is the time standard input was last written.
      if (platform::FactsOf(platform::StandardInput(), st)) {
        opened_->modified = UtcTime(st.modified);
      }
      if (!settings.date.empty()) opened_->modified = settings.date;
      opened_->standardInput = std::move(in.bytes);
      const std::span<const std::uint8_t> bytes(opened_->standardInput);
      opened_->headerCut = Inspect(result, bytes.data(), std::min(bytes.size(), kSignatureSpan));
      // The limit is for documents, as for a file.
      if (result.size > SizeLimit(settings)) {
        result.status = result.signature.recognised ? HostStatus::TooLarge : HostStatus::NotPfs;
        return;
      }
      opened_->memory.emplace(bytes);
      opened_->ready = true;
      return;
    }
    file.fd = in.fd;
  } else {
    file.fd = platform::OpenToRead(path);
  }
  if (file.fd < 0) {
    result.status = HostStatus::CannotOpen;
    result.detail = std::strerror(errno);
    return;
  }
  platform::MakeBlocking(file.fd);
  if (platform::FactsOf(file.fd, st)) {
    if (st.directory) {
      result.status = HostStatus::CannotOpen;
      result.detail = std::strerror(EISDIR);
      return;
    }
    result.size = st.size;
    std::tm tm{};
    char date[32];
    const std::time_t modified = static_cast<std::time_t>(st.modified);
    if (gmtime_r(&modified, &tm) != nullptr &&
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &tm) > 0) {
      opened_->modified = date;  // the file's modification time
      result.modified = date;
    }
  }
  // Standard input's own date, not its copy's, as it has in memory.
  if (fromStdin && platform::FactsOf(platform::StandardInput(), st)) {
    opened_->modified = UtcTime(st.modified);
  }

  std::uint8_t prefix[kSignatureSpan];
  std::size_t got = 0;
  int error = 0;
  if (!ReadPrefix(file.fd, prefix, sizeof prefix, got, error)) {
    result.status = HostStatus::IoError;
    result.detail = std::strerror(error);
    return;
  }
  opened_->headerCut = Inspect(result, prefix, got);
  // The limit is for documents: what the signature already refuses (a video
  // in a walked folder) is no document, whatever its size.
  if (result.size > SizeLimit(settings)) {
    result.status = result.signature.recognised ? HostStatus::TooLarge : HostStatus::NotPfs;
    return;
  }
  file.Connect();
  if (!settings.date.empty()) opened_->modified = settings.date;
  opened_->ready = true;
}

FilterInput::FilterInput(std::span<const std::uint8_t> bytes, const HostSettings& settings)
    : opened_(std::make_unique<Opened>(settings)) {
  opened_->result.size = bytes.size();
  opened_->headerCut =
      Inspect(opened_->result, bytes.data(), std::min(bytes.size(), kSignatureSpan));
  if (bytes.size() > kLargestInput) {
    opened_->result.status = HostStatus::TooLarge;
    return;
  }
  opened_->memory.emplace(bytes);
  opened_->modified = settings.date;
  opened_->ready = true;
}

FilterInput::~FilterInput() = default;

HostResult FilterInput::Read(FilterOutput* output) {
  Opened& o = *opened_;
  if (!o.ready) return o.result;
  if (o.readOnce) {
    if (o.memory) {
      o.memory->at = 0;
      o.memory->exhausted = false;
    } else {
      o.file.Rewind();
    }
  }
  o.readOnce = true;
  const HostInput input =
      o.memory ? HostInput{o.memory->host, o.memory->error, o.memory->exhausted, o.modified}
               : HostInput{o.file.host, o.file.error, o.file.exhausted, o.modified};
  return Drive(o.result, o.headerCut, input, output, o.settings);
}

HostResult RunFilter(const std::string& path, FilterOutput* output, const HostSettings& settings) {
  return FilterInput(path, settings).Read(output);
}

HostResult RunFilter(std::span<const std::uint8_t> bytes, FilterOutput* output,
                     const HostSettings& settings) {
  return FilterInput(bytes, settings).Read(output);
}

namespace {

HostResult Drive(HostResult result, bool headerCut, const HostInput& input, FilterOutput* output,
                 const HostSettings& settings) {
  const int& fileError = input.error;
  FilterOutput silent;
  OutputContext context;
  context.output = output != nullptr ? output : &silent;
  context.stopAtParagraphs = settings.stopAtParagraphs;
  context.inputExhausted = &input.exhausted;

  FilterSession filter(settings.routines != nullptr ? *settings.routines : Routines(), &input.host);
  if (!filter.ready()) {
    result.status = HostStatus::IoError;
    result.detail = "out of memory";
    return result;
  }
  ProcRecord* proc = filter.proc();
  context.proc = proc;
  context.getData = filter.Entry<decltype(&VwGetData)>(VW_RTN_GET_DATA);
  SetOutputRoutines(filter.Entry<decltype(&VwSetSoRtn)>(VW_RTN_SET_SO_RTN), proc);
  filter.Entry<decltype(&VwSetUser)>(VW_RTN_SET_USER)(
      reinterpret_cast<VwHostWord>(&context), reinterpret_cast<VwHostWord>(context.output), proc);

  // An unknown file gets the last id; the filter then refuses it by itself.
  std::int16_t typeId = result.signature.recognised
                            ? result.signature.typeId
                            : static_cast<std::int16_t>(VW_TYPE_FIRST_CHOICE_3);
  std::int16_t opened = filter.Entry<decltype(&VwStreamOpen)>(VW_RTN_STREAM_OPEN)(
      filter.buffer(), typeId, nullptr, &result.info, proc);
  context.PassChars();
  if (fileError != 0) {
    result.status = HostStatus::IoError;
    result.detail = std::strerror(fileError);
    return result;
  }
  if (opened != 0 || !result.signature.recognised) {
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
  context.output->Opened(result.signature.layout, result.signature.generation,
                         TypeName(result.info), input.modified);
  filter.Entry<decltype(&VwGetData)>(VW_RTN_GET_DATA)(result.saveBlock.data(), proc);
  if (settings.openOnly) {
    result.status = HostStatus::Converted;
    return result;
  }

  filter.Entry<decltype(&VwStreamSection)>(VW_RTN_STREAM_SECTION)(nullptr, proc);
  context.PassChars();
  auto read = filter.Entry<decltype(&VwStreamRead)>(VW_RTN_STREAM_READ);
  // Every read but a few at the headers and footers consumes a line end, so
  // more reads than bytes means the filter goes round without getting on.
  const std::uint64_t readLimit = result.size + 16;
  result.status = HostStatus::Incomplete;
  while (result.reads < readLimit) {
    if (settings.stopped()) {
      result.status = HostStatus::Stopped;
      result.detail = "stopped";
      break;
    }
    context.calls = 0;
    context.content = 0;
    ++result.reads;
    context.output->HostStep("VwStreamRead");
    read(filter.buffer(), proc);
    context.PassChars();
    if (fileError != 0) break;
    if (context.documentEnded) {
      result.status = HostStatus::Converted;
      break;
    }
    if (context.calls == 0 || context.content == 0) break;
  }
  if (result.status == HostStatus::Incomplete) {
    result.detail = context.calls == 0 ? "a read of the filter sent nothing"
                                       : "the filter stopped before the end of the document";
    result.warnings.push_back(result.detail);
  } else if (context.endedByExhaustion && !headerCut) {
    result.warnings.push_back("the file ends before the document-end mark");
  }
  filter.Release();
  if (fileError != 0) {
    result.status = HostStatus::IoError;
    result.detail = std::strerror(fileError);
  }
  return result;
}

}  // namespace
}  // namespace pfsconv
