// Ending a run cleanly on Ctrl-C, SIGTERM or a closed terminal.
#pragma once

namespace pfsconv {

// Installs the handler for the stop signals that are not ignored (as under
// nohup). The first such signal is only noted; a second ends the program.
void NoteStopSignals();

// Whether a stop signal came.
bool StopRequested();

// The stop signal that came, or 0.
int StopSignal();

}  // namespace pfsconv
