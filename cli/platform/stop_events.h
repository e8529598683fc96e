// The user's request to stop (Ctrl-C, a job runner's SIGTERM, a closed
// terminal or console), as the operating system delivers it.
#pragma once

#include <string>

namespace pfsconv::platform {

// Calls `noted(event)` on the first stop request, from a handler context
// (only lock-free atomics there); a second request ends the process at once.
// Requests that the process was told to ignore stay ignored.
void OnStopRequest(void (*noted)(int event));
// How a message names the event: "Interrupt", "Terminated", ...
std::string StopEventName(int event);
// Ends the process as that event would have without our handler.
[[noreturn]] void EndByStopEvent(int event);
// Where the output's reader has gone and the default action for that is
// ours, ends the process as a filter there does (SIGPIPE); else returns.
void EndIfReaderGone(int fd);

}  // namespace pfsconv::platform
