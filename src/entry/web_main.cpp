// The web entry: what native_main.cpp does, driven by the browser instead of a
// loop. The page creates the module with arguments built from its address;
// each browser frame then runs as many frames as the pace asks and shows
// the screen once. A run ends as the native one does, with the "FPS: "
// line, and the page may start another.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/effect_steps.h"
#include "entry/options.h"
#include "entry/run.h"
#include "platform/key_log.h"
#include "platform/key_names.h"
#include "platform/ticks.h"
#include "platform/web/web_display.h"
#include "platform/web/web_picture.h"

namespace {

// Most of a 60 Hz browser frame, leaving the browser time to paint.
constexpr double kWorkMilliseconds = 12.0;
// The longest gap between browser frames that a paced run makes up; after
// a longer one (the tab was hidden) it goes on at its pace from now.
constexpr double kLongestGapMilliseconds = 100.0;
// The page's pace when its address names none.
constexpr double kPageDefaultPace = 60.0;
// The most keys a run on the page holds: the address may give no more,
// and a run that reads more can no longer be saved, replayed or shared.
// The one limit for all four, so that what the page takes it can also
// hand on.
constexpr size_t kMaxLoggedKeys = 10000;

// The keys behind the share link. All the room is taken as the run
// starts, so that reading a key never allocates.
class SharedKeys final : public FrameObserver {
 public:
  bool RunStarted(const RunSettings&, const DisplayDevice&, std::string&) override {
    log_.Start();
    return true;
  }
  void KeyRead(int64_t frame, uint8_t code) override { log_.Add(frame, code); }
  bool complete() const { return log_.complete(); }
  const std::vector<ScriptedKey>& keys() const { return log_.keys(); }

 private:
  KeyLog log_{kMaxLoggedKeys, kMaxLoggedKeys};
};

// Frames owed to a paced run: the pace times the time between browser
// frames, fractions carried over. An unpaced run is owed all it can do.
class Pacer {
 public:
  static constexpr int64_t kUnpaced = INT64_MAX;

  void SetPace(double fps) {
    fps_ = fps;
    owed_ = std::min(owed_, 1.0);
  }
  double pace() const { return fps_; }

  // A fresh run shows its first frame at the first browser frame.
  void Restart() {
    owed_ = 1.0;
    lastTime_ = -1.0;
  }

  int64_t Due(double now) {
    double gap = lastTime_ < 0 ? 0 : std::min(now - lastTime_, kLongestGapMilliseconds);
    lastTime_ = now;
    if (fps_ <= 0) {
      return kUnpaced;
    }
    owed_ += gap * fps_ / 1000.0;
    return static_cast<int64_t>(std::floor(owed_));
  }

  // A held run: no frames owed, and none made up once it goes on.
  void Hold(double now) { lastTime_ = now; }

  // Frames that did not fit in the browser frame are dropped, not owed.
  void Ran(int64_t frames, int64_t due) {
    if (fps_ > 0) {
      owed_ -= static_cast<double>(frames);
      if (frames < due) {
        owed_ -= std::floor(owed_);
      }
    }
  }

 private:
  double fps_ = kPageDefaultPace;
  double owed_ = 1.0;
  double lastTime_ = -1.0;
};

// The page's runs, one after another, and what the page reads of them.
struct Page {
  Options options;  // from the page's address, the same for every run
  std::unique_ptr<Run> run;
  SharedKeys keyLog;
  Pacer pacer;
  bool running = false;
  uint32_t browserFrames = 0;  // browser frames that ran the run
  std::string shared;          // the last key list handed to the page
  std::string effects;         // the starting effects handed to the page
  std::string frameLimit;      // the frame limit handed to the page
  bool paused = false;         // asked by the page (Pause, reduced motion)
  bool hidden = false;         // the page is not shown (another tab, minimised)
  // The run's clock stands still while the run is held (paused or not
  // shown), so that the "FPS: " line counts only the time it ran.
  bool held = false;
  uint64_t heldNanoseconds = 0;  // held before the present span
  uint64_t heldSince = 0;        // the present span's start, when held
};
Page page;

uint64_t ShownNanoseconds() {
  uint64_t now = MonotonicNanoseconds();
  uint64_t held = page.heldNanoseconds + (page.held ? now - page.heldSince : 0);
  return now - held;
}

// Starts or ends a held span as pausing or the page's visibility change.
void NoteHeld() {
  bool held = page.paused || page.hidden;
  uint64_t now = MonotonicNanoseconds();
  if (held && !page.held) {
    page.heldSince = now;
  } else if (!held && page.held) {
    page.heldNanoseconds += now - page.heldSince;
  }
  page.held = held;
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  page.hidden = event->hidden != 0;
  NoteHeld();
  return EM_FALSE;
}

EM_JS(void, JsRunEnded, (), {
  if (Module['onRunEnded']) Module['onRunEnded']();
});

void EndRun(StopReason reason) {
  page.run->End(reason);
  page.running = false;
  JsRunEnded();
}

// The page's canvas shows the picture once a browser frame, as a new one
// is due (see web_display.cpp), whatever number of frames ran in it.
EM_BOOL OnBrowserFrame(double, void*) {
  double start = emscripten_get_now();
  int64_t due;
  if (page.hidden || (page.paused && page.run->state().frameCount > 0)) {
    // Held past its first frame: a frame only to take a typed key. (A
    // hidden page gets few browser frames or none anyway.)
    page.pacer.Hold(start);
    due = WebKeysWaiting() ? 1 : 0;
  } else {
    due = page.pacer.Due(start);
  }
  int64_t ran = 0;
  StopReason reason = StopReason::None;
  while (ran < due && reason == StopReason::None) {
    reason = page.run->Frame();
    ++ran;
    if (emscripten_get_now() - start >= kWorkMilliseconds) {
      break;
    }
  }
  page.pacer.Ran(ran, due);
  ++page.browserFrames;
  if (reason != StopReason::None) {
    EndRun(reason);
    return EM_FALSE;
  }
  return EM_TRUE;
}

// The canvas is the display; the pace is the browser's business, so the
// frame loop itself never waits here.
void StartRun() {
  RunSettings settings = SettingsFrom(page.options);
  settings.display = DisplayKind::Web;
  settings.pace = 0;
  settings.observers = {&page.keyLog};
  page.run = std::make_unique<Run>();
  page.run->state().platform.ticks.nowNanoseconds = ShownNanoseconds;
  int status = 0;
  if (!page.run->Begin(std::move(settings), status) ||
      !page.run->state().platform.screen.open) {
    return;
  }
  page.running = true;
  page.pacer.Restart();
  emscripten_request_animation_frame_loop(OnBrowserFrame, nullptr);
}

}  // namespace

// What the page asks of the program.
extern "C" {

EMSCRIPTEN_KEEPALIVE void particles_set_pace(int fps) { page.pacer.SetPace(fps); }
EMSCRIPTEN_KEEPALIVE int particles_pace() { return static_cast<int>(page.pacer.pace()); }
EMSCRIPTEN_KEEPALIVE int particles_running() { return page.running ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE uint32_t particles_browser_frames() { return page.browserFrames; }
// The frame limit as text ("0": none), exact up to 2^63 - 1, which a
// JavaScript number is not past 2^53.
EMSCRIPTEN_KEEPALIVE const char* particles_frame_limit() {
  page.frameLimit = std::to_string(page.options.frames);
  return page.frameLimit.c_str();
}

// The frames run so far, as a number: exact for any run a browser can
// make (2^53 frames are 285 years at a million a second).
EMSCRIPTEN_KEEPALIVE double particles_frame() {
  return page.run ? static_cast<double>(page.run->state().frameCount) : 0;
}

// Paused, a run shows its first frame and then only the frames that take
// the keys typed; its clock stands still.
EMSCRIPTEN_KEEPALIVE void particles_set_paused(int paused) {
  page.paused = paused != 0;
  NoteHeld();
}
EMSCRIPTEN_KEEPALIVE int particles_paused() { return page.paused ? 1 : 0; }

// The canvas's size in device pixels, which the page works out from its
// layout; the picture shows again at once, also after the run has ended.
EMSCRIPTEN_KEEPALIVE void particles_set_picture_size(int width, int height) {
  SetWebPictureSize(width, height);
  if (page.run) {
    ShowWebPicture(page.run->state().platform.screen);
  }
}

// The effect switches, one bit each in the order of the effect table
// (the page's effects.js): the first effect's 1, the next's 2...
EMSCRIPTEN_KEEPALIVE int particles_switches() {
  if (!page.run) {
    return 0;
  }
  const State& s = page.run->state();
  int switches = 0;
  for (size_t i = 0; i < kEffectCount; ++i) {
    switches |= s.*kEffectSteps[i].on ? 1 << i : 0;
  }
  return switches;
}

// The effects the run started with, as --effects spells them; empty where
// all start on, as on a command line without --effects.
EMSCRIPTEN_KEEPALIVE const char* particles_start_effects() {
  page.effects = page.options.effects == StartEffects{} ? "" : EffectLetters(page.options.effects);
  return page.effects.c_str();
}

// The seed used, given or taken from the time of day.
EMSCRIPTEN_KEEPALIVE uint32_t particles_seed() {
  return page.run ? page.run->state().seed : 0;
}

// The keys read so far as a --keys list, or null when there were too many.
EMSCRIPTEN_KEEPALIVE const char* particles_keys_read() {
  if (!page.keyLog.complete()) {
    return nullptr;
  }
  page.shared = KeyList(page.keyLog.keys());
  return page.shared.c_str();
}

// Another run once the last one has ended: a fresh one on the seed the
// page chose, keeping the address's frame limit but not its keys, or a
// replay of the last run, its seed and every key it read at its frame.
EMSCRIPTEN_KEEPALIVE int particles_new_run(uint32_t seed, int replay) {
  if (page.running || !page.run || (replay != 0 && !page.keyLog.complete())) {
    return 0;
  }
  Options& options = page.options;
  if (replay != 0) {
    options.seed = page.run->state().seed;
    options.keys = page.keyLog.keys();
  } else {
    options.seed = seed;
    options.keys.clear();
  }
  options.seedGiven = true;
  StartRun();
  return 1;
}

}  // extern "C"

int main(int argc, char** argv) {
  std::string error;
  if (!ParseOptions(argc, argv, page.options, error)) {
    Complain(error);
    return kStatusBadArguments;
  }
  if (page.options.keys.size() > kMaxLoggedKeys) {
    Complain("--keys: expected at most " + std::to_string(kMaxLoggedKeys) +
             " keys, the most a run on the page can save, replay and share, got " +
             std::to_string(page.options.keys.size()));
    return kStatusBadArguments;
  }
  EmscriptenVisibilityChangeEvent shown{};
  if (emscripten_get_visibility_status(&shown) == EMSCRIPTEN_RESULT_SUCCESS) {
    page.hidden = shown.hidden != 0;
    NoteHeld();
  }
  emscripten_set_visibilitychange_callback(nullptr, false, OnVisibilityChange);
  if (page.options.fps > 0) {
    page.pacer.SetPace(page.options.fps);
  }
  StartRun();
  return 0;
}
