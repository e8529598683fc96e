// Writing the --report records, as JSON Lines or CSV.
#include "driver/conversion_report.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

#include "host/filter_host.h"
#include "identify/json.h"
#include "identify/report.h"

namespace pfsconv {
// Writes one line for each record to a file or standard output, as JSON or CSV. Open comes first
// and keeps a pointer to the options, which must outlive the report. A null file_ means closed:
// Write and Close then do nothing, so the destructor can close again after an explicit Close. A
// failed write is only remembered in failed_, and Close is where the caller learns of it; the
// destructor drops that message.
ConversionReport::~ConversionReport() {
  std::string ignored;
  Close(ignored);
}

// The 17 names must keep the order of the fields array in Write; nothing checks that they match.
std::string ConversionReport::CsvHeader() {
  return "input,size,modified,sha256,format_id,type,output,output_sha256,status,warnings,error,"
         "converter,filter,format,encoding,commands,time";
}

bool ConversionReport::Open(const std::string& path, bool csv, const Options& options,
                            std::string& error) {
  toStdout_ = path == "-";
  // The "w" empties an existing file, and the "e" closes the descriptor in any program started
  // from this one.
  file_ = toStdout_ ? stdout : std::fopen(path.c_str(), "we");
  if (file_ == nullptr) {
    error = path + ": cannot create the report: " + std::strerror(errno);
    return false;
  }
  path_ = toStdout_ ? "standard output" : path;
  csv_ = csv;
  options_ = &options;
  converter_ = "pfsconv " PFSCONV_VERSION;
  const FilterBuild build = FilterBuildInfo();
  filter_ = "libpfsfilter " PFSCONV_VERSION " built " + build.date + " " + build.time;
  if (csv_) {
    std::fprintf(file_, "%s\n", CsvHeader().c_str());
    // Flushed even before the first record, so a run that ends early still leaves the header. A
    // failure here does not fail Open; it comes out at Close.
    failed_ = std::fflush(file_) != 0;
  }
  return true;
}

void ConversionReport::Write(const ReportRecord& r) {
  if (file_ == nullptr) return;
  // The time the record is written, not the time its conversion ended.
  const std::string now = UtcTime(static_cast<std::int64_t>(std::time(nullptr)));
  const Options& o = *options_;
  std::string line;
  if (csv_) {
    const std::string fields[] = {r.input,    r.sizeKnown ? std::to_string(r.size) : "",
                                  r.modified, r.sha256,
                                  r.formatId, r.typeName,
                                  r.output,   r.outputSha256,
                                  r.status,   JoinWarnings(r.warnings),
                                  r.error,    converter_,
                                  filter_,    std::string(o.format->name),
                                  o.encoding, o.commands ? "true" : "false",
                                  now};
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + CsvField(field);
  } else {
    std::ostringstream j;
    j << "{\"input\":" << JsonString(r.input) << ",\"size\":";
    // An unknown size is null, and an empty field in CSV, because 0 is the true size of an empty
    // file.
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
    // A comma goes before each warning but the first; with no warnings the array is simply empty.
    for (std::size_t i = 0; i < r.warnings.size(); ++i) {
      j << (i == 0 ? "" : ",") << JsonString(r.warnings[i]);
    }
    j << "],\"error\":" << JsonStringOrNull(r.error) << ",\"converter\":" << JsonString(converter_)
      << ",\"filter\":" << JsonString(filter_)
      << ",\"options\":{\"format\":" << JsonString(std::string(o.format->name))
      << ",\"encoding\":" << JsonString(o.encoding)
      << ",\"commands\":" << (o.commands ? "true" : "false") << "},\"time\":" << JsonString(now)
      << "}";
    line = j.str();
  }
  line += '\n';
  // The line goes out whole, newline included, and is flushed at once. A failure sticks in
  // failed_, but later records are still tried.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    failed_ = true;
  }
}

bool ConversionReport::Close(std::string& error) {
  if (file_ == nullptr) return true;
  bool ok = !failed_ && std::fflush(file_) == 0;
  // Closed even after an earlier failure, to release the file, and fclose can itself report a late
  // write error. Standard output belongs to the process and is only flushed.
  if (!toStdout_ && std::fclose(file_) != 0) ok = false;
  // Cleared on failure too, so a second Close cannot close the same file twice.
  file_ = nullptr;
  if (!ok) error = path_ + ": the report could not be written in full";
  return ok;
}

}  // namespace pfsconv
