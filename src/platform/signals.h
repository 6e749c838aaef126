#pragma once

// Ctrl-C, SIGTERM and SIGHUP end the run at the end of the current frame:
// the handler only notes the signal, and the frame loop looks at the note.
void InstallStopSignalHandlers();

// The signal number that asked the run to stop, or 0.
int PendingStopSignal();
