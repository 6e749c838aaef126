// The program: reads the command line, runs the animation until Esc (or
// the end the command line asks for), and reports the frame rate. The
// entries of each system (posix_main.cpp, platform/windows/) call it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "entry/options.h"
#include "entry/run.h"
#include "entry/run_program.h"
#include "entry/usage.h"
#include "platform/console.h"
#include "platform/output/run_log.h"
#include "platform/output/run_outputs.h"
#include "platform/signals.h"

namespace {

// The help and the version line, checked as the report is.
int Print(const char* text) {
  ConsoleWriteText(stdout, text);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    ComplainOfStandardOutput();
    return kStatusOutputFailed;
  }
  return 0;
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

}  // namespace

int RunProgram(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error) ||
      !ApplyEnvironment(std::getenv("XSCREENSAVER_WINDOW"), options, error)) {
    Complain(error);
    return kStatusBadArguments;
  }
  if (options.help) {
    return Print(Usage().c_str());
  }
  if (options.version) {
    return Print((std::string(kVersion) + "\n").c_str());
  }
  RunOutputs outputs(
      {options.dumpPath, options.recordPath, options.recordEvery, options.saveRunPath});
  if ((!options.replayPath.empty() && !JoinSavedRun(options, error)) ||
      !outputs.Distinct(error)) {
    Complain(error);
    return kStatusBadArguments;
  }
  // Report an unwritable output before any work is done.
  if (!outputs.CheckTargets(error)) {
    Complain("cannot write " + error);
    return kStatusOutputFailed;
  }

  InstallStopSignalHandlers();
  RunSettings settings = SettingsFrom(options);
  settings.observers = outputs.Observers();
  Run run;
  int status = 0;
  if (!run.Begin(std::move(settings), status)) {
    return status;
  }
  return run.FramesToEnd();
}
