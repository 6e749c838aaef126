// The entry: reads the command line, runs the animation until Esc (or the
// end the command line asks for), and reports the frame rate.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "entry/options.h"
#include "driver/program.h"
#include "platform/output/output_file.h"
#include "platform/output/png_file.h"
#include "platform/output/run_log.h"
#include "platform/output/run_outputs.h"
#include "platform/signals.h"

namespace {

constexpr int kStatusBadArguments = 2;
constexpr int kStatusOutputFailed = 3;

void Complain(const std::string& message) { std::fprintf(stderr, "particles: %s\n", message.c_str()); }

// A full disk or a closed pipe behind standard output is a failure like
// any other file's, not a success with the report lost.
void ComplainOfStandardOutput() {
  int number = errno != 0 ? errno : EIO;
  Complain(std::string("cannot write standard output: ") + std::strerror(number));
}

// The help and the version line, checked as the report is.
int Print(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    ComplainOfStandardOutput();
    return kStatusOutputFailed;
  }
  return 0;
}

void ApplyOptions(const Options& options, Platform& platform) {
  platform.displayRequest = options.display;
  platform.displaySettings = options.displaySettings;
  platform.seedGiven = options.seedGiven;
  platform.seed = options.seed;
  platform.frameLimit = options.frames;
  platform.script = options.keys;
  platform.pace = options.fps;
}

// Two outputs into one file would overwrite each other: refused, also when
// two names (a link, "./") lead to the one file.
bool OutputsDistinct(const Options& options, std::string& error) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--dump", &options.dumpPath},
      {"--record", &options.recordPath},
      {"--save-run", &options.saveRunPath},
  };
  for (size_t i = 0; i < std::size(outputs); ++i) {
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      const std::string& first = *outputs[i].second;
      const std::string& second = *outputs[j].second;
      if (!first.empty() && !second.empty() && OutputIdentity(first) == OutputIdentity(second)) {
        error = std::string(outputs[i].first) + " and " + outputs[j].first +
                " name the same file: " + second;
        return false;
      }
    }
  }
  return true;
}

int StatusFor(StopReason reason, const Platform& platform) {
  switch (reason) {
    case StopReason::Signal:
      return 128 + platform.stopSignal;
    case StopReason::DisplayLost:
      return 1;
    default:
      return 0;
  }
}

// --replay FILE: the saved run joins the command line.
bool JoinSavedRun(Options& options, std::string& error) {
  std::string line;
  if (!ReadRunLine(options.replayPath, line, error)) {
    error = "--replay: cannot read " + error;
    return false;
  }
  return ApplySavedRun(line, options, error);
}

// After the loop: the files are written, the display closed, and then
// every message and the report go out, where the user can read them.
int EndRun(State& s, StopReason reason, const Options& options, RunOutputs& outputs) {
  int status = StatusFor(reason, s.platform);
  std::vector<std::string> errors;
  std::string error;
  outputs.Finish(s.platform, s.frameCount, errors);
  if (!options.dumpPath.empty() && !WriteScreenPng(s.platform.screen, options.dumpPath, error)) {
    errors.push_back(error);
  }
  // On the terminal a message written before this would go to the
  // alternate screen, which vanishes as the terminal is given back.
  CloseDisplay(s.platform);
  if (reason == StopReason::DisplayLost) {
    Complain(s.platform.deviceEvents.lostReason);
  }
  for (const std::string& message : errors) {
    Complain("cannot write " + message);
    status = status == 0 ? kStatusOutputFailed : status;
  }
  if (!ExitReport(s)) {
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

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error) ||
      !ApplyEnvironment(std::getenv("XSCREENSAVER_WINDOW"), options, error)) {
    Complain(error);
    return kStatusBadArguments;
  }
  if (options.help) {
    return Print(kUsage);
  }
  if (options.version) {
    return Print((std::string(kVersion) + "\n").c_str());
  }
  if ((!options.replayPath.empty() && !JoinSavedRun(options, error)) ||
      !OutputsDistinct(options, error)) {
    Complain(error);
    return kStatusBadArguments;
  }
  // Report an unwritable output before any work is done.
  RunOutputs outputs({options.recordPath, options.recordEvery, options.saveRunPath});
  if ((!options.dumpPath.empty() && !CheckWritable(options.dumpPath, error)) ||
      !outputs.CheckTargets(error)) {
    Complain("cannot write " + error);
    return kStatusOutputFailed;
  }

  auto state = std::make_unique<State>();
  State& s = *state;
  ApplyOptions(options, s.platform);
  InstallStopSignalHandlers();

  s.platform.observer = &outputs;
  std::string displayWhy;
  Startup(s, displayWhy);
  if (!s.platform.screen.open) {
    Complain("display did not open: " + displayWhy);
  } else if (!outputs.Open(s.platform, error)) {
    CloseDisplay(s.platform);
    Complain("cannot write " + error);
    return kStatusOutputFailed;
  }
  StopReason reason;
  while ((reason = StepFrame(s)) == StopReason::None) {
  }
  StopClock(s);
  return EndRun(s, reason, options, outputs);
}
