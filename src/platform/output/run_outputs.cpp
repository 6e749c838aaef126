#include "platform/output/run_outputs.h"

#include <unistd.h>

#include <iterator>
#include <string_view>
#include <utility>

#include "platform/output/output_file.h"
#include "platform/output/png_file.h"
#include "platform/printable.h"
#include "platform/ticks.h"

namespace {

// The bar is for a recording with a known end, on a terminal that the
// animation is not itself drawn on.
bool ShowsProgress(const RunSettings& settings, const DisplayDevice& device) {
  return settings.frameLimit > 0 && isatty(STDERR_FILENO) == 1 &&
         std::string_view(device.Name()) != "terminal";
}

}  // namespace

RunOutputs::RunOutputs(RunOutputRequest request) : request_(std::move(request)) {}

bool RunOutputs::Distinct(std::string& error) const {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--dump", &request_.dumpPath},
      {"--record", &request_.recordPath},
      {"--save-run", &request_.saveRunPath},
  };
  for (size_t i = 0; i < std::size(outputs); ++i) {
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      const std::string& first = *outputs[i].second;
      const std::string& second = *outputs[j].second;
      if (!first.empty() && !second.empty() && OutputIdentity(first) == OutputIdentity(second)) {
        error = std::string(outputs[i].first) + " and " + outputs[j].first +
                " name the same file: " + PrintableName(second);
        return false;
      }
    }
  }
  return true;
}

bool RunOutputs::CheckTargets(std::string& error) const {
  for (const std::string* path : {&request_.dumpPath, &request_.recordPath, &request_.saveRunPath}) {
    if (!path->empty() && !CheckWritable(*path, error)) {
      return false;
    }
  }
  return true;
}

bool RunOutputs::RunStarted(const RunSettings& settings, const DisplayDevice& device,
                            std::string& error) {
  if (std::string_view(device.Name()) == "terminal") {
    for (const std::string* path : {&request_.dumpPath, &request_.recordPath, &request_.saveRunPath}) {
      if (!path->empty() && WritesOntoTerminalOf(*path, STDOUT_FILENO)) {
        error = PrintableName(*path) + ": it is the terminal the animation is drawn on";
        return false;
      }
    }
  }
  if (!request_.recordPath.empty()) {
    recorder_ = std::make_unique<GifRecorder>();
    if (!recorder_->Open(request_.recordPath, request_.recordEvery,
                         static_cast<int32_t>(settings.pace), error)) {
      recorder_.reset();
      return false;
    }
    if (ShowsProgress(settings, device)) {
      progress_.Start(settings.frameLimit, STDERR_FILENO, MonotonicNanoseconds);
    }
  }
  if (!request_.saveRunPath.empty()) {
    log_.Open();
  }
  effects_ = settings.startEffects;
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

void RunOutputs::RunEnded(const Screen& screen, uint32_t seed, int64_t frames,
                          std::vector<std::string>& errors) {
  progress_.End();
  std::string error;
  if (recorder_ != nullptr && !recorder_->Finish(screen, frames, error)) {
    errors.push_back(error);
  }
  if (open_ && !request_.saveRunPath.empty() &&
      !log_.Save(request_.saveRunPath, seed, effects_, frames, error)) {
    errors.push_back(error);
  }
  if (!request_.dumpPath.empty() && !WriteScreenPng(screen, request_.dumpPath, error)) {
    errors.push_back(error);
  }
  recorder_.reset();
  open_ = false;
}
