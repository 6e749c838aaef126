#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/output/gif_recorder.h"
#include "platform/output/progress.h"
#include "platform/output/run_log.h"
#include "platform/platform.h"

// What the command line asks to keep of a run.
struct RunOutputRequest {
  std::string recordPath;  // empty: no recording
  int32_t recordEvery = 2;
  std::string saveRunPath;  // empty: the run is not saved
};

// The recording, the saved run and the recording's progress bar, as the
// one observer of the frame loop.
class RunOutputs final : public FrameObserver {
 public:
  explicit RunOutputs(RunOutputRequest request);

  // Before any work: whether every target can be written.
  bool CheckTargets(std::string& error) const;
  // Once the program has started (so that nothing is left behind by a run
  // that cannot start): opens the recording and the key log.
  bool Open(const Platform& platform, std::string& error);

  void KeyRead(int64_t frame, uint8_t code) override;
  void FrameEnded(int64_t frame, const Screen& screen) override;

  // After the loop: ends the recording with the final screen and saves the
  // run. False with one message a failure in `errors`.
  bool Finish(const Platform& platform, int64_t frames, std::vector<std::string>& errors);

 private:
  RunOutputRequest request_;
  bool open_ = false;
  std::unique_ptr<GifRecorder> recorder_;
  RunLog log_;
  ProgressBar progress_;
};
