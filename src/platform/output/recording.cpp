/*
 * Carries a run into a GIF recorder that exists from a successful RunStarted until RunEnded.
 * FrameEnded passes each screen to it and moves the progress bar on; without a recorder, frames
 * are ignored.
 */
#include "platform/output/recording.h"

#include <unistd.h>

#include "platform/ticks.h"

bool Recording::RunStarted(const RunSettings& settings, const DisplayDevice& device,
                           std::string& error) {
  recorder_ = std::make_unique<GifRecorder>();
  if (!recorder_->Open(path_, every_, static_cast<int32_t>(settings.pace), error)) {
    // FrameEnded and RunEnded take a null recorder to mean that nothing is being recorded, so one
    // that failed to open must not stay.
    recorder_.reset();
    return false;
  }
  if (settings.frameLimit > 0 && isatty(STDERR_FILENO) == 1 && !device.DrawsOnTerminal()) {
    progress_.Start(settings.frameLimit, STDERR_FILENO, MonotonicNanoseconds);
  }
  return true;
}

void Recording::FrameEnded(int64_t frame, const Screen& screen) {
  if (recorder_ != nullptr) {
    recorder_->FrameEnded(frame, screen);
    progress_.Update(frame);
  }
}

void Recording::RunEnded(const Screen& screen, uint32_t, int64_t frames,
                         std::vector<std::string>& errors) {
  progress_.End();
  std::string error;
  if (recorder_ != nullptr && !recorder_->Finish(screen, frames, error)) {
    errors.push_back(error);
  }
  recorder_.reset();
}
