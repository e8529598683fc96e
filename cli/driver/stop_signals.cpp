// The stop requests: noted, so that the workers can finish cleanly.
#include "driver/stop_signals.h"

#include <atomic>

#include "platform/stop_events.h"

namespace pfsconv {
namespace {

// A request to end (Ctrl-C, a job runner's SIGTERM, a closed terminal) is
// only noted here: the workers take no new file, each drops the temporary
// file it is writing, and RunConvert then ends as the request would have.
// A second such request ends the program at once.
std::atomic<int> gStopSignal{0};

void Note(int event) { gStopSignal.store(event); }

}  // namespace

void NoteStopSignals() { platform::OnStopRequest(Note); }

bool StopRequested() { return gStopSignal.load() != 0; }

int StopSignal() { return gStopSignal.load(); }

}  // namespace pfsconv
