#pragma once
#include <string>

// The terminal as this process holds it: its modes before it was taken,
// and the signal handlers that give it back usable on Ctrl-Z (taking it
// again on fg) and on a crash, writing the reset sequences themselves.

// How long the terminal gets to take the last bytes (the reset sequences,
// the last line) before the program goes on without it: a terminal stopped
// by Ctrl-S, or one nobody reads, must not hold the end of the run.
inline constexpr int kLastBytesMs = 1000;

// Checks that standard input and output are a terminal that can be taken,
// and notes its modes and flags; false (and `why`) otherwise.
bool TerminalUsable(std::string& why);

// Notes the signal actions in force, to be put back on close.
void SaveSignalActions();
// Installed before curses starts (and before the terminal is asked
// anything), so that curses, which takes Ctrl-Z only where it finds the
// default action, leaves it to these: its own handler redraws from inside
// the handler, and would wait on a stalled terminal.
void CatchSignals();
void RestoreSignalActions();

// What gives the terminal back: leave the alternate screen, show the
// cursor, and so on. Empty until set (the modes alone are put back), and
// set again when the layout changes; the handlers read it.
void SetResetBytes(const std::string& bytes);

// Writes the reset bytes (within kLastBytesMs) and puts back the modes
// and flags the terminal had. Async-signal-safe.
void GiveTerminalBack();

// Puts back the modes and flags the terminal had, writing nothing
// (curses' reset_shell_mode writes, and would wait on a stalled terminal).
void RestoreShellModes();

// Drops what waits for the terminal and starts output that Ctrl-S (or
// tcflow) stopped, so that the last bytes can still reach it.
void RestartOutput();

// How many times the process was stopped (Ctrl-Z) so far: what was being
// written when it stopped is not written on after it goes on.
unsigned StopsSoFar();

// True once after the process was continued (fg) and must take the
// terminal again.
bool TakeContinued();

// True once the terminal the display draws on was lost (it hung up).
bool DisplayTerminalLost();
