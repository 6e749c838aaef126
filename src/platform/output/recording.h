#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/output/gif_recorder.h"
#include "platform/output/progress.h"
#include "platform/run_settings.h"

// --record: the run as an animated GIF, with a progress bar for a long
// run with a known end, on a terminal the animation is not drawn on.
class Recording final : public FrameObserver {
 public:
  Recording(std::string path, int32_t every) : path_(std::move(path)), every_(every) {}

  // Opens the file at the run's pace (so that nothing is left behind by a
  // run that cannot start).
  bool RunStarted(const RunSettings& settings, const DisplayDevice& device,
                  std::string& error) override;
  void FrameEnded(int64_t frame, const Screen& screen) override;
  // Ends the recording with the final screen.
  void RunEnded(const Screen& screen, uint32_t seed, int64_t frames,
                std::vector<std::string>& errors) override;

 private:
  std::string path_;
  int32_t every_;
  std::unique_ptr<GifRecorder> recorder_;
  ProgressBar progress_;
};
