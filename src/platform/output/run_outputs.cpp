#include "platform/output/run_outputs.h"

#include <unistd.h>

#include <string_view>

#include "platform/output/output_file.h"

namespace {

// The bar is for a recording with a known end, on a terminal that the
// animation is not itself drawn on.
bool ShowsProgress(const Platform& platform) {
  return platform.frameLimit > 0 && isatty(STDERR_FILENO) == 1 && platform.device != nullptr &&
         std::string_view(platform.device->Name()) != "terminal";
}

}  // namespace

RunOutputs::RunOutputs(RunOutputRequest request) : request_(std::move(request)) {}

bool RunOutputs::CheckTargets(std::string& error) const {
  for (const std::string* path : {&request_.recordPath, &request_.saveRunPath}) {
    if (!path->empty() && !CheckWritable(*path, error)) {
      return false;
    }
  }
  return true;
}

bool RunOutputs::Open(const Platform& platform, std::string& error) {
  if (!request_.recordPath.empty()) {
    recorder_ = std::make_unique<GifRecorder>();
    if (!recorder_->Open(request_.recordPath, request_.recordEvery,
                         static_cast<int32_t>(platform.pace), error)) {
      recorder_.reset();
      return false;
    }
    if (ShowsProgress(platform)) {
      progress_.Start(platform.frameLimit, STDERR_FILENO, MonotonicNanoseconds);
    }
  }
  if (!request_.saveRunPath.empty()) {
    log_.Open();
  }
  open_ = true;
  return true;
}

void RunOutputs::KeyRead(int64_t frame, uint8_t code) {
  if (open_ && !request_.saveRunPath.empty()) {
    log_.KeyRead(frame, code);
  }
}

void RunOutputs::FrameEnded(int64_t frame, const Screen& screen) {
  if (recorder_ != nullptr) {
    recorder_->FrameEnded(frame, screen);
    progress_.Update(frame);
  }
}

bool RunOutputs::Finish(const Platform& platform, int64_t frames,
                        std::vector<std::string>& errors) {
  progress_.End();
  size_t before = errors.size();
  std::string error;
  if (recorder_ != nullptr && !recorder_->Finish(platform.screen, frames, error)) {
    errors.push_back(error);
  }
  if (open_ && !request_.saveRunPath.empty() &&
      !log_.Save(request_.saveRunPath, platform.seed, platform.startEffects, frames, error)) {
    errors.push_back(error);
  }
  recorder_.reset();
  open_ = false;
  return errors.size() == before;
}
