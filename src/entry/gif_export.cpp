/*
 * Replays a run on the headless display and streams it as a GIF into the caller's sink. Two
 * observers hang on the run: the stream, which takes the pictures, and a second one that reports
 * progress. The order matters: settings, display, stream, frames, then the stream's end, which
 * still needs the screen, and only then the display's close.
 */
#include "entry/gif_export.h"

#include <algorithm>
#include <memory>

#include "driver/program.h"
#include "entry/run.h"
#include "platform/pc_keys.h"

namespace {

// Tells the page how far the replay has gone.
class ExportProgress final : public FrameObserver {
 public:
  ExportProgress(GifExportProgress progress, void* user) : progress_(progress), user_(user) {}
  void FrameEnded(int64_t frame, const Screen&) override {
    if (frame % kGifExportProgressFrames == 0) {
      // Called without a null test, as ExportGif adds this observer only when there is a callback.
      progress_(frame, user_);
    }
  }

 private:
  GifExportProgress progress_;
  void* user_;
};

}  // namespace

bool ExportGif(const Options& options, GifSink& sink, GifExportProgress progress, void* user,
               int64_t& frames, std::string& error) {
  frames = 0;
  bool escapes = std::any_of(options.keys.begin(), options.keys.end(),
                             [](const ScriptedKey& key) { return key.code == kEscapeCode; });
  if (options.frames == 0 && !escapes) {
    error = "a run without an end cannot be saved";
    return false;
  }
  auto state = std::make_unique<State>();
  State& s = *state;
  // The pace is the recording's: the replay itself runs unpaced.
  s.run = SettingsFrom(options);
  s.run.display = DisplayKind::Headless;
  s.run.pace = 0;
  GifStream stream;
  ExportProgress told(progress, user);
  s.run.observers = {&stream};
  if (progress != nullptr) {
    s.run.observers.push_back(&told);
  }
  std::string displayWhy;
  Startup(s, displayWhy);
  if (!s.platform.screen.open) {
    error = "display did not open: " + displayWhy;
    return false;
  }
  if (!stream.Begin(sink, options.recordEvery, options.fps)) {
    error = stream.Failure();
    return false;
  }
  // The condition does all the work; a failed sink ends the replay early.
  while (StepFrame(s) == StopReason::None && !stream.Failed()) {
  }
  frames = s.frameCount;
  // Also called after a failure, since its result decides what is returned.
  bool ended = stream.End(s.platform.screen, s.frameCount);
  CloseDisplay(s);
  if (!ended) {
    error = stream.Failure();
  }
  return ended;
}
