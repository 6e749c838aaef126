#pragma once
#include <string>
#include <vector>

#include "platform/run_settings.h"

// --dump: the final screen as a PNG, once the run has ended.
class ScreenDump final : public FrameObserver {
 public:
  explicit ScreenDump(std::string path) : path_(std::move(path)) {}
  void RunEnded(const Screen& screen, uint32_t seed, int64_t frames,
                std::vector<std::string>& errors) override;

 private:
  std::string path_;
};
