#pragma once
#include <cstdint>

// Ctrl-C, Ctrl-\, SIGTERM and SIGHUP end the run at the end of the current
// frame: the handler only notes the signal, and the frame loop looks at
// the note. A signal that the parent set to be ignored (nohup, a
// background job) stays ignored. SIGXFSZ is ignored: a file-size limit is
// reported as the write's error, like a full disk.
void InstallStopSignalHandlers();

// The signal number that asked the run to stop, or 0.
int PendingStopSignal();

// Once the run has ended, and before the last look at PendingStopSignal:
// the signals handled by InstallStopSignalHandlers get their default
// action back, so that one that comes later (while the program exits)
// kills it as the caller expects, instead of being noted and forgotten.
// Those the parent set to be ignored stay ignored; SIGQUIT dumps no core.
void RestoreStopSignals();

// After the clean end: dies by the signal, with its default action, so
// that the caller (a shell, a script's loop) sees the program was stopped
// by it. SIGQUIT dumps no core: the run ended cleanly.
[[noreturn]] void DieBySignal(int number);

// For a thread of the program's own (the window's): every signal but the
// faults blocked on it and on the threads it starts (SDL's, the GL
// driver's), so that the stop signals go to the main thread, whose loop
// acts on them, and a write to a dead connection fails with EPIPE rather
// than killing the process by SIGPIPE. Windows has no signals to block.
void BlockSignalsOnThisThread();

// Sleeps until `dueNanoseconds` on the monotonic clock (MonotonicNanoseconds),
// or less when a stop signal comes first.
void SleepUnlessStopped(uint64_t dueNanoseconds);
