// The --report record of a batch: a line for each input, written as each
// is done, so that a run that is killed leaves a valid report of what it
// finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

namespace pfsconv {

struct ReportRecord {
  std::string input;       // "floppy.img!/LETTERS/BRIEF.PFS" for a container's member
  std::string container;   // the file on disk that holds it; empty for a file
  std::string member;      // its path inside the container
  bool recovered = false;  // a deleted file that a disk image still held
  std::uint64_t size = 0;
  bool sizeKnown = false;
  std::string modified;  // UTC; empty when unknown
  std::string sha256;
  std::string formatId;  // empty when the file is no document
  std::string typeName;
  std::string output;  // empty: standard output, or none written
  std::string outputSha256;
  std::string status;  // converted, converted-with-warnings, skipped-not-pfs, skipped-existing,
                       // skipped-deleted, failed
  std::vector<std::string> warnings;
  std::string error;
};

class ConversionReport {
 public:
  ConversionReport() = default;
  ConversionReport(const ConversionReport&) = delete;
  ConversionReport& operator=(const ConversionReport&) = delete;
  ~ConversionReport();

  // Creates (or empties) `path`, "-" for standard output, in JSON Lines or
  // CSV (with a header line); false with a message when it cannot.
  bool Open(const std::string& path, bool csv, const Options& options, std::string& error);
  bool open() const { return fd_ >= 0; }
  // One line, written at once. A write that fails ends the report: the part
  // of the line written is taken back where the report is a file, so that
  // every line in it is a whole record, and no later record follows.
  void Write(const ReportRecord& record);
  // False with a message when a write failed on the way: the system's
  // reason and how many records the report holds.
  bool Close(std::string& error);

  // The CSV columns, in order.
  static std::string CsvHeader();

 private:
  bool WriteLine(const std::string& line);

  int fd_ = -1;
  bool toStdout_ = false;
  bool csv_ = false;
  int error_ = 0;         // errno of the write that failed
  bool cutLine_ = false;  // a part of that line stays: the report is no file
  std::size_t records_ = 0;
  std::string path_;
  std::string converter_;
  std::string filter_;
  const Options* options_ = nullptr;
};

}  // namespace pfsconv
