// Ctrl+C, Ctrl+Break and the console window's closing end the run at the
// end of the frame, as the signals do on Linux: the handler, which Windows
// runs on a thread of its own, only notes the event.
#include <windows.h>

#include <csignal>
#include <cstdio>

#include "platform/signals.h"

namespace {

volatile LONG pendingSignal = 0;

BOOL WINAPI NoteConsoleEvent(DWORD event) {
  LONG number = SIGTERM;
  if (event == CTRL_C_EVENT) {
    number = SIGINT;
  } else if (event == CTRL_BREAK_EVENT) {
    number = SIGBREAK;
  }
  InterlockedCompareExchange(&pendingSignal, number, 0);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Windows ends the process as soon as this returns: the main thread
    // gets the seconds Windows allows to write the files and exit itself.
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

// A process started with Ctrl+C ignored (CREATE_NEW_PROCESS_GROUP, or a
// parent's SetConsoleCtrlHandler(NULL, TRUE)) keeps ignoring it: Windows
// then calls no handler for it.
void InstallStopSignalHandlers() { SetConsoleCtrlHandler(NoteConsoleEvent, TRUE); }

int PendingStopSignal() { return static_cast<int>(pendingSignal); }

// Once the run has ended, Windows' own handling again: Ctrl+C then ends
// the process at once (as ignored as it was, if it was ignored).
void RestoreStopSignals() { SetConsoleCtrlHandler(NoteConsoleEvent, FALSE); }

// The status Windows gives a console program that Ctrl+C ends.
void DieBySignal(int) {
  std::fflush(nullptr);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The console's events come on a thread of Windows' own, whatever a
// thread blocks.
void BlockSignalsOnThisThread() {}
