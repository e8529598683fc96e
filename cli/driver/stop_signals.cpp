// The stop signals: noted, so that the workers can finish cleanly.
#include "driver/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace pfsconv {
namespace {

// A signal that asks the program to end (Ctrl-C, a job runner's SIGTERM, a
// closed terminal) is only noted here: the workers take no new file, each
// drops the temporary file it is writing, and RunConvert then ends by the
// same signal. A second such signal ends the program at once.
std::atomic<int> gStopSignal{0};
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void NoteStopSignal(int signal) {
  if (gStopSignal.exchange(signal) != 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
}

}  // namespace

void NoteStopSignals() {
  for (int signal : kStopSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

bool StopRequested() { return gStopSignal.load() != 0; }

int StopSignal() { return gStopSignal.load(); }

}  // namespace pfsconv
