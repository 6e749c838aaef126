// How soon the program ends after what must end it at once, timed from the
// moment the event reaches the X server or the terminal to the moment the
// process has ended: the screensaver woken by a key, a click or the
// pointer; the X server lost, with and without a pace, and under a window
// it was handed; a window destroyed under it; Esc on a terminal (curses
// waits a whole second after an Esc by default, the program a tenth); a
// key in the terminal's screensaver mode; and, where the environment names
// the Windows build and Wine (PARTICLES_WINDOWS_BUILD, PARTICLES_WINE64,
// WINEPREFIX, as bench/promptness.sh sets them), the Windows screensaver's
// preview whose window its host destroys. The tests check that these end
// the run; this measures how soon, with the median and the slowest of
// RUNS runs each, in milliseconds.
//   promptness [RUNS] [PROGRAM]     (bench/promptness.sh runs it)
#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/pty_child.h"
#include "support/wait.h"
#include "support/x_session.h"
#include "support/xvfb_server.h"

namespace {

using std::chrono::milliseconds;

constexpr char kTitle[] = "particles";

// The program measured: this build's, or another (a sanitizer build).
std::string measured = PARTICLES_BINARY;

// A private X server and the program on it, its window drawing.
struct XRun {
  XvfbServer server;
  std::unique_ptr<XSession> x;
  std::unique_ptr<ChildProcess> program;
  XWindow window = 0;

  // False when the server or the window did not come.
  bool Start(std::vector<std::string> args, bool given = false) {
    std::string error;
    if (!server.Start(error)) {
      return false;
    }
    x = std::make_unique<XSession>(server.Name());
    if (given) {
      window = x->MakeWindow(800, 600);
      std::ostringstream id;
      id << "0x" << std::hex << window;
      args.insert(args.end(), {"--window-id", id.str()});
    }
    program = std::make_unique<ChildProcess>(
        ChildSetup{.args = args, .program = measured, .env = {"DISPLAY=" + server.Name()}});
    if (!given) {
      window = x->FindWindow(kTitle, kPatience);
    }
    if (window == 0) {
      return false;
    }
    x->Focus(window);
    // Drawing: two new pictures.
    XSession::Picture last = x->Capture(window);
    int changes = 0;
    return WaitUntil([&] {
      XSession::Picture now = x->Capture(window);
      changes += now != last;
      last = std::move(now);
      return changes >= 2;
    });
  }

  // The milliseconds from `act` to the program's end, or -1.
  long EndAfter(const std::function<void(XRun&)>& act) {
    auto start = std::chrono::steady_clock::now();
    act(*this);
    Outcome outcome = program->Wait(kPatience);
    if (outcome.timedOut) {
      return -1;
    }
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
  }
};

long Window(const std::vector<std::string>& args, const std::function<void(XRun&)>& act,
            bool given = false) {
  XRun run;
  return run.Start(args, given) ? run.EndAfter(act) : -1;
}

void LoseServer(XRun& run) {
  run.x.reset();
  run.server.Kill(SIGKILL);
}

long Terminal(const std::vector<std::string>& args, const char* typed) {
  PtyChild child({.args = args, .program = measured});
  // Answered as a plain terminal answers (a VT220's attributes): one that
  // never answers makes the end wait a while for late answers.
  if (!child.WaitFor("\x1b[c", 0, kPtyStartMs)) {
    return -1;
  }
  child.Type("\x1b[?62;22c");
  if (!child.WaitFor("\xE2\xA0", 0, kPtyStartMs)) {
    return -1;
  }
  auto start = std::chrono::steady_clock::now();
  child.Type(typed);
  Outcome outcome = child.Wait(kPtyEndMs);
  if (outcome.timedOut) {
    return -1;
  }
  return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The Windows build under Wine: its folder, wine64 and a prefix of its own.
struct WineBuild {
  std::string folder;
  std::string wine;
  std::string prefix;

  static WineBuild FromEnvironment() {
    auto variable = [](const char* name) {
      const char* value = std::getenv(name);
      return std::string(value != nullptr ? value : "");
    };
    return {variable("PARTICLES_WINDOWS_BUILD"), variable("PARTICLES_WINE64"), variable("WINEPREFIX")};
  }
  bool Given() const { return !folder.empty() && !wine.empty() && !prefix.empty(); }
  ChildSetup Setup(std::vector<std::string> args, const std::string& display) const {
    return {.args = std::move(args),
            .program = wine,
            .env = {"WINEPREFIX=" + prefix, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=",
                    "DISPLAY=" + display}};
  }
};

// The preview (particles.scr /p) in the window of the tests' host
// (preview_host.exe), which destroys its window once the preview's is in
// it, saying "child" just before: from then to the preview's end.
long WindowsPreview(const WineBuild& build) {
  XvfbServer server;
  std::string error;
  if (!server.Start(error)) {
    return -1;
  }
  long took = -1;
  {
    ChildProcess host(build.Setup({build.folder + "/preview_host.exe", "host"}, server.Name()));
    // Its window's handle, as Windows hands it over.
    std::string handle;
    WaitUntil([&] {
      std::string out = host.Out();
      handle = out.substr(0, out.find_first_of("\r\n"));
      return out.find('\n') != std::string::npos || !host.Running();
    });
    ChildProcess preview(build.Setup({build.folder + "/particles.scr", "/p:" + handle}, server.Name()));
    auto destroyed = [&] { return host.Out().find("child") != std::string::npos; };
    if (!handle.empty() &&
        WaitUntil([&] { return destroyed() || !host.Running(); }, kPatience, milliseconds(1)) &&
        destroyed()) {
      auto start = std::chrono::steady_clock::now();
      if (!preview.Wait(kPatience).timedOut) {
        took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
      }
    }
  }
  // Wine's server ends with the run, so that the next starts afresh on
  // its own X server.
  ChildSetup stop = build.Setup({"-k"}, server.Name());
  stop.program = build.wine.substr(0, build.wine.find_last_of('/') + 1) + "wineserver";
  ChildProcess(stop).Wait();
  return took;
}

struct Measure {
  const char* name;
  std::function<long()> once;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (argc > 2) {
    measured = argv[2];
  }
  std::printf("%s\n", measured.c_str());
  const std::vector<std::string> saver = {"--display", "window", "--screensaver"};
  const std::vector<std::string> paced = {"--display", "window", "--fps", "60"};
  const std::vector<std::string> unpaced = {"--display", "window"};
  const std::vector<std::string> terminal = {"--display", "terminal", "--fps", "60", "--seed", "1"};
  std::vector<Measure> measures = {
      {"screensaver, key", [&] { return Window(saver, [](XRun& r) { r.x->Type(XK_s); }); }},
      {"screensaver, click", [&] { return Window(saver, [](XRun& r) { r.x->Click(); }); }},
      {"screensaver, pointer moved",
       [&] { return Window(saver, [](XRun& r) { r.x->MovePointer(1100, 600); }); }},
      {"X server lost, paced at 60", [&] { return Window(paced, LoseServer); }},
      {"X server lost, unpaced", [&] { return Window(unpaced, LoseServer); }},
      {"X server lost, given window", [&] { return Window({"--fps", "60"}, LoseServer, true); }},
      {"given window destroyed",
       [&] { return Window({"--fps", "60"}, [](XRun& r) { r.x->Destroy(r.window); }, true); }},
      {"terminal, Esc", [&] { return Terminal(terminal, "\x1b"); }},
      {"terminal screensaver, key",
       [&] { return Terminal({"--display", "terminal", "--screensaver", "--seed", "1"}, "x"); }},
  };
  WineBuild wine = WineBuild::FromEnvironment();
  if (wine.Given()) {
    measures.push_back({"Windows preview, window gone", [&] { return WindowsPreview(wine); }});
  }
  std::printf("%-30s %10s %10s   (ms from the event to the end, %d runs)\n", "", "median", "slowest",
              runs);
  int failed = 0;
  for (const Measure& measure : measures) {
    std::vector<long> times;
    for (int run = 0; run < runs; ++run) {
      times.push_back(measure.once());
    }
    std::sort(times.begin(), times.end());
    if (times.front() < 0) {
      std::printf("%-30s %10s\n", measure.name, "failed");
      ++failed;
      continue;
    }
    std::printf("%-30s %10ld %10ld\n", measure.name, times[times.size() / 2], times.back());
    std::fflush(stdout);
  }
  return failed == 0 ? 0 : 1;
}
