// The window under faults of the X server and of the window it is handed:
// a server that takes the connection and never answers, a window too
// large for Xlib's 32-bit sizes, a window nothing can be drawn in. Each
// run ends as the user asked or says what happened, in one line.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "platform/output/png_file.h"
#include "platform/window_host/window_picture.h"
#include "platform/window_host/window_thread.h"
#include "support/screen_match.h"
#include "support/window_fixture.h"

namespace {

std::string Hex(XWindow window) {
  std::ostringstream text;
  text << "0x" << std::hex << window;
  return text.str();
}

// Stops the server for the test's span, and lets it go on at the end
// (a stopped server could not even be killed and waited for). Held by
// tracing, so that no stray SIGCONT sets it going: on a busy machine,
// some test's signal to a program already gone may reach it.
class StoppedServer {
 public:
  explicit StoppedServer(pid_t pid) : pid_(pid) {
    traced_ = ptrace(PTRACE_SEIZE, pid_, nullptr, nullptr) == 0 &&
              ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr) == 0;
    if (traced_) {
      int status = 0;
      waitpid(pid_, &status, __WALL);
    } else {
      kill(pid_, SIGSTOP);
    }
  }
  ~StoppedServer() {
    if (traced_) {
      ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
    } else {
      kill(pid_, SIGCONT);
    }
  }

 private:
  pid_t pid_;
  bool traced_ = false;
};

// A stopped Xvfb takes connections (the kernel does, for it) and answers
// nothing: a stop signal still ends the run, as the user asked, and
// without one the opening gives up in bounded time with one line.
TEST_F(WindowTest, AnXServerThatNeverAnswersLetsSignalsEndTheRunAndOpeningGiveUp) {
  struct Case {
    std::vector<std::string> args;
    int signal;  // sent once the program waits, or 0
  };
  const Case cases[] = {
      {{"--display", "window"}, SIGINT},  {{"--root"}, SIGTERM},
      {{"--display", "window"}, 0},       {{"--root"}, 0},
  };
  StoppedServer stopped(server_.Pid());
  // The shortest limit the environment may set, so that the test waits a
  // second rather than the compiled-in ten.
  std::vector<std::unique_ptr<ChildProcess>> programs;
  for (const Case& c : cases) {
    programs.push_back(std::make_unique<ChildProcess>(ChildSetup{
        .args = c.args,
        .env = {"DISPLAY=" + server_.Name(), std::string(kOpeningLimitVariable) + "=1"}}));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].signal != 0) {
      // Once it catches the signal, it is waiting for the server.
      ASSERT_TRUE(programs[i]->WaitUntilCatching(cases[i].signal));
      kill(programs[i]->Pid(), cases[i].signal);
    }
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.args[0] + (c.signal != 0 ? " and a stop signal" : ""));
    Outcome outcome = programs[i]->Wait(c.signal != 0 ? kEndLimit : kOpenLimit);
    if (c.signal != 0) {
      EXPECT_EQ(outcome.status, 128 + c.signal);
      EXPECT_EQ(outcome.err, "");
    } else {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
      EXPECT_NE(outcome.err.find("did not answer within 1 s"), std::string::npos) << outcome.err;
    }
  }
}

// An input-only window takes input and shows nothing: said so, rather
// than blamed on its visual.
TEST_F(WindowTest, AnInputOnlyWindowIsSaidToBeOne) {
  XWindow given = x_->MakeWindow(640, 480, 0, 0, true);
  Outcome outcome = RunOnDisplay(server_.Name(), {"--window-id", Hex(given), "--frames", "5"})->Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_NE(outcome.err.find("input-only"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find(Hex(given)), std::string::npos) << outcome.err;
}

// Far from the corner of a window of `size` x `size`, which is placed far
// up and left, the part of it on the screen shows the picture, each pixel
// a solid block, and it is a frame of the seed.
void ExpectPictureInAHugeWindow(const std::string& display, XSession& x, int size) {
  PicturePlace place = PlacePicture(size, size);
  int factor = place.width / kScreenWidth;
  // The screen shows screen pixels from (300, 440) on: the fountains'
  // ground, lit from the first frames on, though not in every frame.
  constexpr int kLeft = 300;
  constexpr int kTop = 440;
  XWindow given = x.MakeWindow(size, size, -(place.x + kLeft * factor), -(place.y + kTop * factor));
  std::unique_ptr<ChildProcess> program =
      RunOnDisplay(display, {"--window-id", Hex(given), "--seed", "3", "--fps", "10"});
  XSession::Picture screen;
  auto anyLit = [&] {
    return std::any_of(screen.rgb.begin(), screen.rgb.end(), [](uint32_t c) { return c != 0; });
  };
  WaitUntil([&] {
    EXPECT_TRUE(program->Running()) << program->Err();
    screen = CaptureStopped(x, x.Root(), program->Pid());
    return anyLit() || !program->Running();
  }, kOpenLimit, milliseconds(200));
  ASSERT_TRUE(anyLit()) << "nothing of the picture shows";
  int columns = std::min(screen.width / factor, kScreenWidth - kLeft);
  int rows = std::min(screen.height / factor, kScreenHeight - kTop);
  // Each screen row shows a row of the picture, every pixel of it as wide
  // as `factor` screen pixels.
  bool solid = true;
  for (int y = 0; y < rows * factor; ++y) {
    for (int x = 0; x < columns * factor; ++x) {
      solid = solid && screen.At(x, y) == screen.At(x / factor * factor, y);
    }
  }
  EXPECT_TRUE(solid) << "a screen pixel is not a block " << factor << " wide";
  // A picture this large goes in several requests, whose bands need not
  // end at the edge of a pixel's block, so a capture may show the top of
  // one frame over the rest of an earlier one (or of the black screen
  // shown before the first): screen rows [0, k) of frame f and the rest
  // of frame g <= f, for some k.
  std::vector<std::vector<bool>> matches;  // by frame, by screen row
  Screen blank;  // what the window shows before the first picture comes
  auto match = [&](const Screen& s) {
    std::vector<bool>& row = matches.emplace_back(rows * factor);
    for (int y = 0; y < rows * factor; ++y) {
      row[y] = true;
      for (int x = 0; x < columns && row[y]; ++x) {
        row[y] = screen.At(x * factor, y) == kPaletteRgb[s.pixels[kTop + y / factor][kLeft + x] & 0x0F];
      }
    }
    return false;
  };
  match(blank);
  FindFrame(3, 400, match);
  bool framed = false;
  for (size_t f = 0; f < matches.size() && !framed; ++f) {
    auto k = std::find(matches[f].begin(), matches[f].end(), false) - matches[f].begin();
    for (size_t g = 0; g <= f && !framed; ++g) {
      framed = std::find(matches[g].begin() + k, matches[g].end(), false) == matches[g].end();
    }
  }
  EXPECT_TRUE(framed) << "the part shown is no frame of seed 3, nor two in a row";
  ExpectSigtermEndsIt(*program);
}

// A window of 24000 x 24000 holds the picture at 37 times its size, 1.7 GB
// of pixels, past Xlib's 32-bit offsets: it goes in bands.
TEST_F(WindowTest, AWindowTooLargeForOneRequestShowsThePictureInBands) {
  ExpectPictureInAHugeWindow(server_.Name(), *x_, 24000);
}

// A server short of memory, which could not give a pixmap of the window's
// size (1 GB here): none is asked of it, and the picture shows.
TEST_F(WindowTest, AServerShortOfMemoryStillShowsThePicture) {
  XvfbServer small;
  std::string error;
  ASSERT_TRUE(small.Start(error, {}, 1200L << 20)) << error;
  XSession x(small.Name());
  ASSERT_TRUE(x.Connected());
  ExpectPictureInAHugeWindow(small.Name(), x, 16000);
}

}  // namespace
