// Writing outputs: into files so that a failure, a stop or a kill leaves
// nothing behind, straight into devices and pipes, and to standard output,
// each with the system's reason when a write fails.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "host/stop_check.h"

namespace pfsconv {

// Writes a finished output to the stream; false with a message when that fails.
using OutputWrite = std::function<bool(std::ostream&, std::string&)>;

// A buffered output stream over a descriptor that it does not close; it keeps
// the errno of the first failed write.
class FdStream : public std::ostream {
 public:
  explicit FdStream(int fd);
  // Calls `open` for the descriptor when the first bytes leave the buffer, or
  // at Open(); `open` answers -1 with the errno in its argument on failure.
  explicit FdStream(std::function<int(int&)> open);
  ~FdStream() override;
  bool Open();
  int fd() const { return buffer_.fd; }
  int error() const { return buffer_.error; }

 private:
  struct Buffer : std::streambuf {
    int fd = -1;
    int error = 0;
    std::function<int(int&)> open;
    std::vector<char> space;
    bool Open();
    bool Drain();
    int_type overflow(int_type ch) override;
    int sync() override;
  };
  Buffer buffer_;
};

// Writes `target`. A regular file or a new name gets an unnamed file beside it
// that is put in place only once `write` has succeeded, keeping the mode of
// the file it replaces; a device or a pipe is written straight; a link is
// followed to the file it names. `stopped`, asked once the bytes are in,
// can still leave the target as it was. On failure `error` holds the reason.
bool WriteOutputFile(const std::string& target, const OutputWrite& write, std::string& error,
                     const StopCheck& stopped = {});

// Writes straight to `fd`, which stays open; on failure `error` holds the
// system's reason.
bool WriteDescriptor(int fd, const OutputWrite& write, std::string& error);
// The same to standard output.
bool WriteStandardOutput(const OutputWrite& write, std::string& error);

// Closes standard output, where a late write error may show; false with the
// reason. Does nothing when standard output was closed already.
bool CloseStandardOutput(std::string& error);

// Whether two paths name the same file.
bool SameFile(const std::string& a, const std::string& b);

// The name a temporary file of this process takes (this machine and PID
// namespace, the process id, a serial), and whether `name`, last written
// `ageSeconds` ago, is one that no running writer will finish: made here by a
// process that no longer runs, or another of ours (another machine's or
// namespace's, an earlier boot's or version's) left untouched for a day.
std::string TemporaryName();
bool IsStaleTemporary(const std::string& name, std::int64_t ageSeconds);

}  // namespace pfsconv
