/*
 * Decides which observers a run gets from the paths it was asked to write, and checks those paths
 * beforehand. The constructor builds the observers in the order they are to be told, while
 * Distinct and CheckTargets look only at the stored request and open the way for a clear message
 * before the run starts. Observers lends out plain pointers; the objects stay owned here.
 */
#include "platform/output/run_outputs.h"

#include <unistd.h>

#include <iterator>
#include <utility>

#include "platform/output/output_file.h"
#include "platform/output/recording.h"
#include "platform/output/run_log.h"
#include "platform/output/screen_dump.h"
#include "platform/printable.h"

namespace {

// The first of the outputs' observers: an output onto the terminal the
// animation is drawn on is refused before any file is opened, since what
// went there would vanish with the picture.
class OffTheTerminal final : public FrameObserver {
 public:
  explicit OffTheTerminal(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  bool RunStarted(const RunSettings&, const DisplayDevice& device, std::string& error) override {
    for (const std::string& path : paths_) {
      // On a display that does not draw on the terminal, every path passes. Standard output stands
      // for the terminal being drawn on.
      if (device.DrawsOnTerminal() && WritesOntoTerminalOf(path, STDOUT_FILENO)) {
        error = PrintableName(path) + ": it is the terminal the animation is drawn on";
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<std::string> paths_;
};

}  // namespace

RunOutputs::RunOutputs(RunOutputRequest request) : request_(std::move(request)) {
  std::vector<std::string> paths;
  for (const std::string* path : {&request_.dumpPath, &request_.recordPath, &request_.saveRunPath}) {
    if (!path->empty()) {
      paths.push_back(*path);
    }
  }
  // With no output asked for there is nothing to refuse, and the observer list stays empty.
  if (!paths.empty()) {
    observers_.push_back(std::make_unique<OffTheTerminal>(std::move(paths)));
  }
  if (!request_.recordPath.empty()) {
    // The path is copied, not moved, because Distinct and CheckTargets still read request_ after
    // construction.
    observers_.push_back(std::make_unique<Recording>(request_.recordPath, request_.recordEvery));
  }
  if (!request_.saveRunPath.empty()) {
    observers_.push_back(std::make_unique<RunLog>(request_.saveRunPath));
  }
  if (!request_.dumpPath.empty()) {
    observers_.push_back(std::make_unique<ScreenDump>(request_.dumpPath));
  }
}

RunOutputs::~RunOutputs() = default;

bool RunOutputs::Distinct(std::string& error) const {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--dump", &request_.dumpPath},
      {"--record", &request_.recordPath},
      {"--save-run", &request_.saveRunPath},
  };
  for (size_t i = 0; i < std::size(outputs); ++i) {
    // Starting at i + 1 compares each pair once and no output with itself: 0 with 1, 0 with 2,
    // then 1 with 2.
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      const std::string& first = *outputs[i].second;
      const std::string& second = *outputs[j].second;
      // An empty path is an output not asked for, so two of them are no clash.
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
    // The first target that fails ends the check, and those after it are not tried.
    if (!path->empty() && !CheckWritable(*path, error)) {
      return false;
    }
  }
  return true;
}

// The pointers are valid only while this RunOutputs lives, so it must outlast the run that uses
// them.
std::vector<FrameObserver*> RunOutputs::Observers() const {
  std::vector<FrameObserver*> observers;
  for (const auto& observer : observers_) {
    observers.push_back(observer.get());
  }
  return observers;
}
