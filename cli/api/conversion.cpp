// The library's identification and conversion over the converter's layers.
#include "api/conversion.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

#include "api/identify_one.h"
#include "api/option_table.h"
#include "base/output_file.h"
#include "formats/format_table.h"
#include "formats/writer.h"
#include "host/filter_host.h"
#include "identify/utf8.h"
#include "model/file_name_text.h"

// Turns one input, a file or bytes in memory, into an ApiResult, either by identifying it or by
// converting it to an output format. SetOption fills an ApiOptions one key at a time, and Convert
// later checks those keys against the final format, picks the code page, and runs the filter with
// the writer taking its calls. The destination calls the shared `write` closure, which leaves the
// filter's outcome in `host`; the status and message are worked out from that afterwards. The
// small helpers word those outcomes for the user.
static_assert(PFSCONV_LARGEST_INPUT == pfsconv::kLargestInput, "one largest input");

namespace pfsconv {
namespace {

// Incomplete counts as success here because its output is kept; Convert raises the status to
// converted-with-warnings when the run also left warnings. The statuses that break out of the
// switch share the general I/O error, and HostError's text is what tells them apart.
pfsconv_status StatusOf(HostStatus status) {
  switch (status) {
    case HostStatus::Converted:
    case HostStatus::Incomplete:
      return PFSCONV_OK;
    case HostStatus::CannotOpen:
      return PFSCONV_ERROR_OPEN;
    case HostStatus::NotPfs:
      return PFSCONV_ERROR_NOT_DOCUMENT;
    case HostStatus::TooLarge:
      return PFSCONV_ERROR_TOO_LARGE;
    case HostStatus::IoError:
    case HostStatus::Stopped:
    case HostStatus::ScratchFailed:
      break;
  }
  return PFSCONV_ERROR_IO;
}

// What the user reads of a run of the filter over `path` that failed; empty
// when it converted, with or without warnings.
std::string HostError(const std::string& path, const HostResult& r) {
  // An empty return does not always mean success: TooLarge also comes back empty, and Convert then
  // fills in the message itself.
  switch (r.status) {
    case HostStatus::CannotOpen:
      return path + ": cannot open: " + r.detail;
    case HostStatus::NotPfs:
      return path + ": not a PFS document" + (r.detail.empty() ? "" : " (" + r.detail + ")");
    case HostStatus::IoError:
      return path + ": I/O error: " + r.detail;
    case HostStatus::Incomplete:
      break;
    case HostStatus::Stopped:
      return path + ": stopped";
    case HostStatus::ScratchFailed:
      return path + ": " + r.detail;
    case HostStatus::TooLarge:  // worded by the caller, who knows the limit
    case HostStatus::Converted:
      break;
  }
  return {};
}

// The warning of a conversion of `path` that found damage and kept its output.
std::string WarningMessage(const std::string& path, const std::vector<std::string>& warnings) {
  std::string message = path + ": warning:";
  // Each warning ends in a semicolon, so two of them, x and y, give "a.pfs: warning: x; y; the
  // output holds what could be read".
  for (const std::string& warning : warnings) message += " " + warning + ";";
  return message + " the output holds what could be read";
}

// A size for a message: bytes, KiB or MiB.
std::string ShownSize(std::uint64_t bytes) {
  char text[32];
  // The shift binds tighter than the comparison, so the bounds are 10240 and 1048576. 10239 is
  // shown as "10239 bytes", 10240 as "10.0 KiB" and 1572864 as "1.5 MiB".
  if (bytes < 10 << 10) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1 << 20) {
    std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / (1 << 10));
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  }
  return text;
}

}  // namespace

// The value is checked first and stored afterwards, so a refused key or value leaves `options` as
// it was. Whether the option suits the format is left to Convert, since the format may be set
// after it.
bool SetOption(ApiOptions& options, const std::string& key, const std::string& value,
               pfsconv_status& status, std::string& error) {
  // Holds for the unknown key below; the other refusals set their own status, and only the last
  // step turns it into success.
  status = PFSCONV_ERROR_ARGUMENT;
  const OptionKey* row = FindOptionKey(key);
  if (row == nullptr) {
    error = "unknown option '" + key + "'";
    return false;
  }
  // An accepted value gives an empty string, which also clears whatever the caller had left in
  // `error`.
  error = RefuseValue(*row, key, value);
  if (!error.empty()) {
    status = row->kind == OptionKind::Format     ? PFSCONV_ERROR_FORMAT
             : row->kind == OptionKind::CodePage ? PFSCONV_ERROR_ENCODING
                                                 : PFSCONV_ERROR_ARGUMENT;
    return false;
  }
  // Only the flag rows use this; RefuseValue has let nothing but "0" or "1" through for them.
  const bool on = value == "1";
  switch (row->id) {
    case OptionId::Format:
      // Cannot be null here: RefuseValue has already looked up the same name with FindFormat.
      options.format = FindFormat(value);
      break;
    case OptionId::Encoding: {
      // Only loading shows whether the name is a known code page, so this is a second point of
      // refusal. The page chosen earlier stays in place when it fails.
      std::optional<CodePage> page = CodePage::Load(value, error);
      if (!page) {
        status = PFSCONV_ERROR_ENCODING;
        return false;
      }
      options.codePage = std::make_shared<const CodePage>(std::move(*page));
      break;
    }
    case OptionId::Commands:
      options.commands = on;
      break;
    case OptionId::Proportional:
      options.look.proportional = on;
      break;
    case OptionId::Paper:
      options.look.paper = value == "a4" ? Paper::A4 : Paper::Letter;
      break;
    case OptionId::Layout:
      options.look.textLayout = on;
      break;
    case OptionId::PdfStandard:
      options.look.plainPdf = value == "none";
      break;
    case OptionId::Lang:
      options.look.language = value;
      break;
    case OptionId::Threads:
      options.threads = on;
      break;
    case OptionId::Title:
      // An empty title still counts as set, so Convert uses it and does not fall back to the file
      // name.
      options.title = value;
      break;
    case OptionId::Date:
      options.date = value;
      break;
    case OptionId::Origin:
      options.origin = value;
      break;
  }
  // A key set twice keeps its last value only, so Convert does not refuse a setting that was
  // replaced. Comparing pointers is enough because FindOptionKey returns the address of the one
  // row in the static table.
  std::erase_if(options.given, [row](const auto& set) { return set.first == row; });
  options.given.emplace_back(row, value);
  status = PFSCONV_OK;
  return true;
}

ApiResult Identify(const ApiInput& input, const HashChoice* hash) {
  ApiResult result;
  result.report =
      input.bytes ? IdentifyBytes(*input.bytes, input.path, hash) : IdentifyFile(input.path, hash);
  const IdentifyReport& report = *result.report;
  // The record is filled in for failures too, unlike Convert, which hands back no data when it
  // fails.
  result.data = IdentifyJson(report);
  result.warnings = report.warnings;
  // Readability is tested first, since a file that could not be read is not recognised either and
  // would otherwise be reported as not a document.
  if (!report.readable) {
    result.status = report.sizeKnown ? PFSCONV_ERROR_IO : PFSCONV_ERROR_OPEN;
  } else if (!report.recognised) {
    result.status = PFSCONV_ERROR_NOT_DOCUMENT;
  }
  // As the converter's --identify: damage is part of the answer, not a failure.
  if (result.status != PFSCONV_OK || !report.warnings.empty()) {
    result.message = IdentifyLine(report);
  }
  return result;
}

ApiResult Convert(const ApiInput& input, const ApiTarget& target, const ApiOptions& options) {
  ApiResult result;
  const std::string& name = input.shown();
  const std::string& outputPath = target.path;
  std::shared_ptr<const CodePage> codePage = options.codePage;
  if (!codePage) {
    // The default's table, made once for every conversion that follows: a
    // small document takes less time than asking iconv for 256 bytes.
    static const std::pair<std::shared_ptr<const CodePage>, std::string> kDefault = [] {
      std::string error;
      std::optional<CodePage> page = CodePage::Load("CP437", error);
      return std::pair{page ? std::make_shared<const CodePage>(std::move(*page)) : nullptr, error};
    }();
    if (!kDefault.first) {
      result.status = PFSCONV_ERROR_ENCODING;
      result.message = kDefault.second;
      return result;
    }
    codePage = kDefault.first;
  }
  // Must come before the output is opened, or the result could take the place of its own source.
  // SameFile compares device and inode, so another spelling of the path or a link to the input is
  // caught too.
  if (!outputPath.empty() && !input.bytes && SameFile(input.path, outputPath)) {
    result.status = PFSCONV_ERROR_WRITE;
    result.message = name + ": cannot write " + outputPath + ": it is the input file";
    return result;
  }
  // The format is final only now. With layout "1" followed by format "html", both calls to
  // SetOption succeed and the conversion is refused here; layout "0" is the default and passes
  // with any format.
  for (const auto& [row, value] : options.given) {
    result.message = RefuseFormat(*row, row->key, value, options.format->name);
    if (!result.message.empty()) {
      result.status = PFSCONV_ERROR_ARGUMENT;
      return result;
    }
  }
  HostSettings settings;
  settings.date = options.date;
  settings.stopped = target.stopped;
  settings.maxSize = input.bytes ? 0 : target.maxSize;  // bytes in memory are the caller's choice
  // Declared before `readAgain` and the writer, so it is destroyed after them; the closure refers
  // to it for as long as the writer may call it.
  FilterInput document =
      input.bytes ? FilterInput(*input.bytes, settings) : FilterInput(input.path, settings);
  // A spool that fails has the document read again, from the same input.
  auto readAgain = [&document](FilterOutput& calls, std::string& why) {
    // Kept in a local result, so that a second reading does not replace the status, warnings and
    // type that `host` holds from the first.
    const HostResult again = document.Read(&calls);
    if (again.status == HostStatus::Converted || again.status == HostStatus::Incomplete) {
      return true;
    }
    why = again.detail.empty() ? "it could not be read" : again.detail;
    return false;
  };
  // Without a title the input's name serves, less folder and extension: "letters/memo.pfs" gives
  // "memo". The page passed for decoding that name is the caller's own choice, null when there is
  // none, and not the default loaded above.
  std::unique_ptr<Writer> writer = MakeWriter(
      *options.format, {*codePage, options.commands,
                        options.title.value_or(FileNameText(
                            std::filesystem::path(name).stem().string(), options.codePage.get())),
                        options.look, target.stopped, readAgain, options.origin, options.threads});
  // The filter runs with the output open, for a format that writes as the
  // calls come; a file is opened at its first byte, so a refusal leaves none.
  HostResult host;
  // Tells a failure of the filter from one of the output, since `write` returns false for both.
  bool refused = false;
  // Fills `host` and `refused` as a side effect, so neither means anything until one of the three
  // destinations below has run it. The writer is finished only after a reading that gave usable
  // output.
  auto write = [&](std::ostream& out, std::string& why) {
    host = document.Read(&writer->calls(out));
    if (host.status != HostStatus::Converted && host.status != HostStatus::Incomplete) {
      refused = true;
      return false;
    }
    return writer->finish(out, why);
  };
  std::string error;
  bool written = false;
  // A path takes precedence over a descriptor, and memory is used when neither is given.
  if (!outputPath.empty()) {
    written = WriteOutputFile(outputPath, write, error, target.stopped);
  } else if (target.fd >= 0) {
    written = WriteDescriptor(target.fd, write, error);
  } else {
    std::ostringstream out;
    written = write(out, error);
    result.data = std::move(out).str();
  }
  result.status = StatusOf(host.status);
  result.message = HostError(name, host);
  if (host.status == HostStatus::TooLarge) {
    // Standard input is read only a byte past the limit: its size is not known.
    const bool limited = target.maxSize != 0 && target.maxSize < kLargestInput;
    result.message = name + ": " + (input.path == "-" ? "" : ShownSize(host.size) + ", ") +
                     (limited ? "larger than the limit of " + ShownSize(target.maxSize)
                              : std::string("larger than the filter reads (4 GiB less a byte)"));
  }
  // The message from the filter stands. In memory, the writer may already have put out part of the
  // document before the failure, so that part is dropped.
  if (refused) {
    result.data.clear();
    return result;
  }
  result.typeId = host.signature.typeId;
  result.typeName = TypeName(host.info);
  // The filter succeeded but the writer or the destination did not, so this replaces the success
  // status taken from `host`. A stop noticed after the last byte of a file also ends here, with
  // "stopped" as the reason.
  if (!written) {
    const std::string shown = !target.name.empty() ? target.name
                              : outputPath.empty() ? "the output"
                                                   : outputPath;
    result.status = PFSCONV_ERROR_WRITE;
    result.data.clear();
    result.message = name + ": cannot write " + shown + (error.empty() ? "" : ": " + error);
    return result;
  }
  // Reached only with the output complete and in place, so warnings change the status but leave
  // the data alone.
  if (!host.warnings.empty()) {
    result.status = PFSCONV_CONVERTED_WITH_WARNINGS;
    result.warnings = host.warnings;
    result.message = WarningMessage(name, host.warnings);
  }
  return result;
}

}  // namespace pfsconv
