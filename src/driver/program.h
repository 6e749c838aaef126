#pragma once
#include <cstdint>
#include <string>

#include "model/state.h"

// Why the frame loop stopped.
enum class StopReason { None, Escape, FrameLimit, WindowClosed, Signal, DisplayLost };

// Start-up: services, tables, every effect's starting state, the display
// the run settings ask for (`displayWhy` says why it did not open; drawing
// then fails at the first pixel) and the start tick mark.
void Startup(State& s, std::string& displayWhy);

// Gives the display back; the screen is no longer open. Once a run.
void CloseDisplay(State& s);

// The drawing part of one frame: the emitter update, then the four effect
// phases that are switched on, then the frame counter.
void RunFramePhases(State& s);

// Acts on one key character: a toggle and its erase pass, or nothing.
void HandleKey(State& s, uint8_t key);

// The frame's keyboard poll: reads at most one key character and acts on
// it. True when that character was Esc.
bool PollKeyboard(State& s);

// Between the frame's drawing and its keyboard poll: queues the scripted
// keys of this frame and lets the display show the screen and take input.
void ServeFrame(State& s);

// Reads one key code for the program, telling the observers.
uint8_t ReadKey(State& s);

// After the frame's keyboard poll: tells the observers, says whether the
// run must stop and why, and otherwise holds the run to its pace.
StopReason EndFrame(State& s, bool escapeRead);

// One whole frame; says whether the run goes on.
StopReason StepFrame(State& s);

// The frames-per-second figure of the exit report: the frame count over
// the running time in whole seconds, the seconds rounded first. A run too
// short to round to a second counts as one second; a run of 32768 ticks or
// more is timed by the whole tick count, which 16 bits cannot hold.
int64_t FrameRateFigure(int64_t frameCount, uint32_t startTickCount, uint32_t endTickCount);

// Exit, first half: the running time is taken.
void StopClock(State& s);

// Exit, second half, once the display is closed: the "FPS: " line.
// False when standard output could not take the line (errno says why).
bool ExitReport(const State& s);
