// Writing the --report records, as JSON Lines or CSV.
#include "driver/conversion_report.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

#include "driver/version.h"
#include "identify/json.h"
#include "identify/lossless_path.h"
#include "identify/report.h"
#include "platform/files.h"

namespace pfsconv {
// Turns batch records into lines of JSON or CSV and puts them on a file or standard output. Open
// has to succeed before Write does anything; Write formats a record and hands the line to
// WriteLine. The first failed write stays in error_, stops the writes after it, and is told by
// Close. The destructor also closes but drops the message, so a caller that wants it calls Close
// first.
ConversionReport::~ConversionReport() {
  std::string ignored;
  Close(ignored);
}

// The order here must match the `fields` array in Write, which has no names to check against. The
// line end is left to the caller.
std::string ConversionReport::CsvHeader() {
  return "input,input_bytes,size,modified,sha256,format_id,type,output,output_sha256,status,"
         "warnings,error,"
         "container,member,recovered,converter,filter,format,encoding,commands,time";
}

// Keeps a pointer to `options`, which must outlive the last Write.
bool ConversionReport::Open(const std::string& path, bool csv, const Options& options,
                            std::string& error) {
  toStdout_ = path == "-";
  fd_ = toStdout_ ? platform::StandardOutput() : platform::OpenToWrite(path, true);
  if (fd_ < 0) {
    error = path + ": cannot create the report: " + std::strerror(errno);
    return false;
  }
  path_ = toStdout_ ? "standard output" : path;
  csv_ = csv;
  options_ = &options;
  converter_ = "pfsconv " PFSCONV_VERSION;
  filter_ = "libpfsfilter " PFSCONV_VERSION " built " + FilterBuildTime();
  // The header isn't counted in records_. If it can't be written, Open still answers true and
  // Close gives the reason.
  if (csv_) WriteLine(CsvHeader() + "\n");
  return true;
}

bool ConversionReport::WriteLine(const std::string& line) {
  if (fd_ < 0 || error_ != 0) return false;
  // Taken before the first byte, as the length to cut back to if the line fails midway.
  const std::int64_t start = platform::Offset(fd_);  // -1 on a pipe
  std::size_t done = 0;
  while (done < line.size()) {
    const long n = platform::WriteSome(fd_, line.data() + done, line.size() - done);
    if (n <= 0) {
      // A write of 0 bytes sets no errno; EIO keeps error_ from staying 0, which would pass for
      // success below.
      error_ = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (error_ == 0) return true;
  // A record cut off would read as a damaged one: it goes where it can.
  if (done > 0) {
    // With a line starting at offset 500 and 120 of its 300 bytes written, the file is cut back to
    // 500. On a pipe the 120 bytes stay and cutLine_ is set.
    cutLine_ = start < 0 || !platform::Truncate(fd_, static_cast<std::uint64_t>(start));
  }
  return false;
}

void ConversionReport::Write(const ReportRecord& r) {
  // Also guards options_, which is null until Open succeeds.
  if (fd_ < 0) return;
  const std::string now = UtcTime(static_cast<std::int64_t>(std::time(nullptr)));
  const Options& o = *options_;
  std::string line;
  if (csv_) {
    const std::string fields[] = {r.input,
                                  LosslessPath(r.input),
                                  r.sizeKnown ? std::to_string(r.size) : "",
                                  r.modified,
                                  r.sha256,
                                  r.formatId,
                                  r.typeName,
                                  r.output,
                                  r.outputSha256,
                                  r.status,
                                  JoinWarnings(r.warnings),
                                  r.error,
                                  r.container,
                                  r.member,
                                  r.container.empty() ? ""
                                  : r.recovered       ? "true"
                                                      : "false",
                                  converter_,
                                  filter_,
                                  std::string(o.format->name),
                                  SettingOf(o, "encoding"),
                                  SettingOf(o, "commands") == "1" ? "true" : "false",
                                  now};
    // The comma depends on `line` having text already, so the first column must not come out
    // empty.
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + CsvField(field);
  } else {
    std::ostringstream j;
    j << "{\"input\":" << JsonString(r.input)
      << ",\"input_bytes\":" << JsonString(LosslessPath(r.input)) << ",\"size\":";
    // An unknown size is null, which keeps it apart from an empty file's 0; the CSV leaves the
    // field blank.
    if (r.sizeKnown) {
      j << r.size;
    } else {
      j << "null";
    }
    j << ",\"modified\":" << JsonStringOrNull(r.modified)
      << ",\"sha256\":" << JsonStringOrNull(r.sha256)
      << ",\"format_id\":" << JsonStringOrNull(r.formatId)
      << ",\"type\":" << JsonStringOrNull(r.typeName)
      << ",\"output\":" << JsonStringOrNull(r.output)
      << ",\"output_sha256\":" << JsonStringOrNull(r.outputSha256)
      << ",\"status\":" << JsonString(r.status) << ",\"warnings\":[";
    for (std::size_t i = 0; i < r.warnings.size(); ++i) {
      j << (i == 0 ? "" : ",") << JsonString(r.warnings[i]);
    }
    j << "],\"error\":" << JsonStringOrNull(r.error)
      << ",\"container\":" << JsonStringOrNull(r.container)
      << ",\"member\":" << JsonStringOrNull(r.member) << ",\"recovered\":"
      << (r.container.empty() ? "null"
          : r.recovered       ? "true"
                              : "false")
      << ",\"converter\":" << JsonString(converter_) << ",\"filter\":" << JsonString(filter_)
      << ",\"options\":{\"format\":" << JsonString(std::string(o.format->name))
      << ",\"encoding\":" << JsonString(SettingOf(o, "encoding"))
      << ",\"commands\":" << (SettingOf(o, "commands") == "1" ? "true" : "false")
      << "},\"time\":" << JsonString(now) << "}";
    line = j.str();
  }
  line += '\n';
  // Only lines written whole count, since Close quotes this number.
  if (WriteLine(line)) ++records_;
}

// Once closed, a further call answers true even after a failure, so the message comes from the
// first call only.
bool ConversionReport::Close(std::string& error) {
  if (fd_ < 0) return true;
  // Standard output is left open, as it wasn't opened here. A failing close counts only if no
  // write failed earlier, so the first cause is the one told.
  if (!toStdout_ && platform::Close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (error_ == 0) return true;
  // If the fourth record fails, this gives "the first 3 records", followed by "and a part of the
  // next" or "each whole" depending on cutLine_.
  const std::string held = records_ == 0   ? "no record"
                           : records_ == 1 ? "the first record"
                                           : "the first " + std::to_string(records_) + " records";
  error = path_ + ": the report could not be written in full: " + std::strerror(error_) +
          "; it holds " + held +
          (cutLine_        ? " and a part of the next"
           : records_ != 0 ? ", each whole"
                           : "");
  return false;
}

}  // namespace pfsconv
