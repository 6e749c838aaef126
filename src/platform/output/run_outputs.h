#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/run_settings.h"

// What the command line asks to keep of a run; an empty path asks nothing.
struct RunOutputRequest {
  std::string dumpPath;    // the final screen as a PNG
  std::string recordPath;  // the run as an animated GIF
  int32_t recordEvery = 2;
  std::string saveRunPath;  // the line of options that replays the run
};

// The files a run is asked for, checked before any work, and the
// observers that write them: the recording, the saved run and the final
// screen, in that order (the recording's last picture is the final screen
// the dump then writes), after one that refuses them all, once the display
// is open, where one would go onto the terminal the animation is drawn on.
class RunOutputs {
 public:
  explicit RunOutputs(RunOutputRequest request);
  ~RunOutputs();

  // Before any work: two outputs into one file would overwrite each other,
  // also where two names (a link, "./") lead to the one file.
  bool Distinct(std::string& error) const;
  // Before any work: whether every target can be written.
  bool CheckTargets(std::string& error) const;

  // The observers for the run's settings.
  std::vector<FrameObserver*> Observers() const;

 private:
  RunOutputRequest request_;
  std::vector<std::unique_ptr<FrameObserver>> observers_;
};
