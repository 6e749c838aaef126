#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/output/gif_recorder.h"
#include "platform/output/progress.h"
#include "platform/output/run_log.h"
#include "platform/run_settings.h"

// What the command line asks to keep of a run; an empty path asks nothing.
struct RunOutputRequest {
  std::string dumpPath;    // the final screen as a PNG
  std::string recordPath;  // the run as an animated GIF
  int32_t recordEvery = 2;
  std::string saveRunPath;  // the line of options that replays the run
};

// The final screen, the recording, the saved run and the recording's
// progress bar, as the one observer of the frame loop.
class RunOutputs final : public FrameObserver {
 public:
  explicit RunOutputs(RunOutputRequest request);

  // Before any work: two outputs into one file would overwrite each other,
  // also where two names (a link, "./") lead to the one file.
  bool Distinct(std::string& error) const;
  // Before any work: whether every target can be written.
  bool CheckTargets(std::string& error) const;

  // Once the display is open (so that nothing is left behind by a run
  // that cannot start): opens the recording and the key log. An output
  // onto the terminal the animation is drawn on is refused: it would go
  // with the picture.
  bool RunStarted(const RunSettings& settings, const DisplayDevice& device,
                  std::string& error) override;
  void KeyRead(int64_t frame, uint8_t code) override;
  void FrameEnded(int64_t frame, const Screen& screen) override;
  // Ends the recording with the final screen, saves the run and writes the
  // final screen, in that order.
  void RunEnded(const Screen& screen, uint32_t seed, int64_t frames,
                std::vector<std::string>& errors) override;

 private:
  RunOutputRequest request_;
  bool open_ = false;
  std::unique_ptr<GifRecorder> recorder_;
  RunLog log_;
  StartEffects effects_;  // the run's, for the saved run
  ProgressBar progress_;
};
