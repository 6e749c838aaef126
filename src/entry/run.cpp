#include "entry/run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/signals.h"

// Not to a terminal that was lost: it takes nothing more.
void Complain(const std::string& message) {
  if (!TerminalLost(STDERR_FILENO)) {
    ConsoleWriteText(stderr, ("particles: " + message + "\n").c_str());
  }
}

// A full disk behind standard output is a failure like any other file's,
// not a success with the report lost. (A closed pipe never gets here: as
// in any pipeline, SIGPIPE ends the program at once, silently.)
void ComplainOfStandardOutput() {
  int number = errno != 0 ? errno : EIO;
  Complain(std::string("cannot write standard output: ") + std::strerror(number));
}

RunSettings SettingsFrom(const Options& options) {
  RunSettings settings;
  settings.seedGiven = options.seedGiven;
  settings.seed = options.seed;
  settings.startEffects = options.effects;
  settings.display = options.display;
  settings.displaySettings = options.displaySettings;
  settings.script = options.keys;
  settings.frameLimit = options.frames;
  settings.pace = options.fps;
  settings.frameRateReport = options.frameRateReport;
  return settings;
}

bool Run::Begin(RunSettings settings, int& status) {
  State& s = *state_;
  s.run = std::move(settings);
  std::string why;
  Startup(s, why);
  if (!s.platform.screen.open && PendingStopSignal() != 0) {
    DieBySignal(PendingStopSignal());  // asked to stop while the display opened
  }
  if (!s.platform.screen.open) {
    Complain("display did not open: " + why);
    return true;
  }
  for (FrameObserver* observer : s.run.observers) {
    if (!observer->RunStarted(s.run, *s.device, why)) {
      CloseDisplay(s);
      Complain("cannot write " + why);
      status = kStatusOutputFailed;
      return false;
    }
  }
  return true;
}

namespace {

int StatusFor(StopReason reason, const State& s) {
  switch (reason) {
    case StopReason::Signal:
      return 128 + s.stopSignal;
    case StopReason::DisplayLost:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// The files are written, the display closed, and then every message and
// the report go out, where the user can read them.
int Run::End(StopReason reason) {
  State& s = *state_;
  StopClock(s);
  int status = StatusFor(reason, s);
  std::vector<std::string> errors;
  for (FrameObserver* observer : s.run.observers) {
    observer->RunEnded(s.platform.screen, s.seed, s.frameCount, errors);
  }
  // On the terminal a message written before this would go to the
  // alternate screen, which vanishes as the terminal is given back.
  CloseDisplay(s);
  if (reason == StopReason::DisplayLost) {
    Complain(s.deviceEvents.lostReason);
  }
  for (const std::string& message : errors) {
    Complain("cannot write " + message);
    status = status == 0 ? kStatusOutputFailed : status;
  }
  if (s.run.frameRateReport && !ExitReport(s)) {
    ComplainOfStandardOutput();
    status = status == 0 ? kStatusOutputFailed : status;
  }
  // Also a signal that came while the files were being written: the user
  // asked to stop, and the caller must see it. One that comes later, as
  // the program exits, kills it by its default action.
  RestoreStopSignals();
  if (int number = PendingStopSignal(); number != 0) {
    DieBySignal(number);
  }
  return status;
}
