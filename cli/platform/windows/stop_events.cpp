// Stop requests on Windows: the console's control events (Ctrl-C,
// Ctrl-Break, the console closed, the user logging off, shutdown).
#include "platform/stop_events.h"

#include <windows.h>

#include <atomic>

namespace pfsconv::platform {
namespace {

// The events by the numbers of the POSIX signals that mean the same, so that
// the messages read as they do there.
constexpr int kInterrupt = 2;
constexpr int kHangup = 1;
constexpr int kTerminated = 15;

void (*gNoted)(int) = nullptr;
std::atomic<int> gRequests{0};

int EventNumber(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return kInterrupt;
    case CTRL_CLOSE_EVENT:
      return kHangup;
    default:
      return kTerminated;
  }
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI NoteControlEvent(DWORD event) {
  const int number = EventNumber(event);
  if (gRequests.fetch_add(1) != 0) EndByStopEvent(number);
  gNoted(number);
  // The system ends the process when this returns from a close, log-off or
  // shutdown event: the workers get the few seconds it allows to finish.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    ::Sleep(4000);
  }
  return TRUE;
}

}  // namespace

void OnStopRequest(void (*noted)(int event)) {
  gNoted = noted;
  ::SetConsoleCtrlHandler(NoteControlEvent, TRUE);
}

std::string StopEventName(int event) {
  switch (event) {
    case kInterrupt:
      return "Interrupt";
    case kHangup:
      return "Hangup";
    default:
      return "Terminated";
  }
}

// As a console program that Ctrl-C ends.
void EndByStopEvent(int) { ::ExitProcess(STATUS_CONTROL_C_EXIT); }

// Windows has no SIGPIPE: the write's error says that the reader has gone.
void EndIfReaderGone(int) {}

}  // namespace pfsconv::platform
