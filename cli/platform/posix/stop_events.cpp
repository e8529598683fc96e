// Stop requests on POSIX systems: SIGINT, SIGTERM and SIGHUP.
#include "platform/stop_events.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace pfsconv::platform {
namespace {

// Hands the first stop signal to one callback and gives a later one its default action, so a
// program slow to wind down can still be stopped. The handler and OnStopRequest share gNoted,
// which must be set before sigaction makes the handler reachable.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
void (*gNoted)(int) = nullptr;  // set once, before any handler is installed
std::atomic<int> gRequests{0};  // lock-free, as a handler needs

extern "C" void NoteStopSignal(int signal) {
  if (gRequests.fetch_add(1) != 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  gNoted(signal);
}

}  // namespace

void OnStopRequest(void (*noted)(int event)) {
  gNoted = noted;
  for (int signal : kStopSignals) {
    struct sigaction old {};
    // The null new action only queries, so SIGHUP ignored under nohup stays ignored.
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

std::string StopEventName(int event) { return strsignal(event); }

void EndByStopEvent(int event) {
  ::signal(event, SIG_DFL);
  ::raise(event);
  ::_exit(128 + event);
}

void EndIfReaderGone(int fd) {
  pollfd out{fd, POLLOUT, 0};
  // Timeout 0 never waits; a pipe whose reader closed shows POLLERR.
  if (::poll(&out, 1, 0) != 1 || (out.revents & POLLERR) == 0) return;
  struct sigaction now {};
  if (::sigaction(SIGPIPE, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
  ::raise(SIGPIPE);
}

}  // namespace pfsconv::platform
