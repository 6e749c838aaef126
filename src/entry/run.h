#pragma once
// One run of the animation, as both entries drive it: the options applied,
// start-up with the display opened through its factory, the frames, and
// the end (the observers' files finished, the display closed once, every
// message, the "FPS: " line and the exit status).
#include <memory>
#include <string>

#include "driver/program.h"
#include "entry/options.h"

inline constexpr int kStatusBadArguments = 2;
inline constexpr int kStatusOutputFailed = 3;

// One line on standard error: "particles: MESSAGE".
void Complain(const std::string& message);
// Standard output refused its text (errno says why, if it can).
void ComplainOfStandardOutput();

// The run's settings as the command line (or the page's address) gives
// them.
RunSettings SettingsFrom(const Options& options);

class Run {
 public:
  Run() : state_(std::make_unique<State>()) {}

  // Start-up on `settings`. A display that did not open is complained of,
  // and drawing then fails at the first pixel, as it always has. False,
  // with the exit status in `status`, when an observer cannot start: the
  // run ends before its first frame.
  bool Begin(RunSettings settings, int& status);

  StopReason Frame() { return StepFrame(*state_); }

  // After the last frame: gives the exit status. A stop signal that came
  // meanwhile ends the program by that signal instead.
  int End(StopReason reason);

  // Frames until one says stop, then the end: what a program that owns its
  // loop does once Begin has succeeded. Gives the exit status.
  int FramesToEnd() {
    StopReason reason;
    while ((reason = Frame()) == StopReason::None) {
    }
    return End(reason);
  }

  State& state() { return *state_; }
  const State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};
