// The call log of the document interface, written by librevenge's raw
// generator. That generator prints to the process's standard output, which a
// converter running many documents at once cannot lend it; so the calls are
// recorded and replayed in a child process whose standard output is a pipe.
#include <librevenge-generators/librevenge-generators.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/sinks.h"
#include "formats/text_relay.h"
#include "formats/write_all.h"

namespace pfsconv {
namespace {

[[noreturn]] void RunChild(const CallRecorder& calls, int write_end) {
  // A fresh FILE: a lock or buffer of the parent's stdout may be in any state.
  stdout = fdopen(write_end, "w");
  if (stdout == nullptr) _exit(2);
  {
    librevenge::RVNGRawTextGenerator generator(false);
    calls.Replay(generator);
  }
  _exit(std::fflush(stdout) == 0 ? 0 : 1);
}

class RawSink : public Sink {
 public:
  librevenge::RVNGTextInterface& document() override { return calls_; }

  bool finish(std::ostream& out, std::string& error) override {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
      error = std::string("cannot create pipe: ") + std::strerror(errno);
      return false;
    }
    pid_t child = fork();
    if (child < 0) {
      error = std::string("cannot fork: ") + std::strerror(errno);
      close(pipe_ends[0]);
      close(pipe_ends[1]);
      return false;
    }
    if (child == 0) {
      close(pipe_ends[0]);
      RunChild(calls_, pipe_ends[1]);
    }
    close(pipe_ends[1]);
    std::string log;
    char buffer[65536];
    for (;;) {
      ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
      if (got > 0) {
        log.append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        break;
      }
    }
    close(pipe_ends[0]);
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      error = "raw generator failed";
      return false;
    }
    return WriteAll(out, log, error);
  }

 private:
  CallRecorder calls_;
};

}  // namespace

std::unique_ptr<Sink> MakeRawSink(const Typeface& /*face*/) { return std::make_unique<RawSink>(); }

}  // namespace pfsconv
