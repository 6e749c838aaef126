#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"

struct WindowLink;

// How far the pointer may drift, in pixels, before a screensaver ends.
inline constexpr int kPointerSlack = 8;

// One windowing system under the window host (window_thread.cpp): the SDL
// window (platform/sdl/), the given X window (platform/x11/), the Win32
// window (platform/win32/). The host owns the thread, the bounds and the
// link; a backend only makes its window, shows the link's pictures in it,
// hands its keys over and says when it is gone. Open, Run and Close are
// called on the window's thread, in that order, and then Close or, after a
// loss, ReleaseAfterLoss, which give back all the backend holds of the
// windowing system; Wake and ConnectionLost may be called on any thread at
// any time. The destructor may run on either thread and calls nothing of
// the windowing system's.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Makes the window and shows it, black until the first picture; false
  // with `why` set ("cannot open the window: ..."). May block in the
  // windowing system: the host waits at most kOpeningLimit and then
  // leaves the thread to it.
  virtual bool Open(std::string& why) = 0;

  // Takes the window's events and shows the link's pictures until the
  // link's `stop` is set (seen within one refresh, or at once after Wake)
  // or Lost().
  virtual void Run(WindowLink& link) = 0;

  // The host has set `stop`: a backend whose Run sleeps in the windowing
  // system's own wait (a message loop) is woken here. Any thread.
  virtual void Wake() {}

  // The frame loop has just given the link a picture (on the loop's
  // thread): a backend that shows pictures as they come rather than on a
  // clock of its own is woken here. Such a backend sets the link's
  // changedPicturesOnly, so that a still screen does not wake it.
  virtual void PictureGiven() {}

  // Gives the window back, within a refresh or so; after a failed Open
  // too, whatever it made. Never after a loss.
  virtual void Close() = 0;

  // The window or its connection went away, and why (the run's last
  // line). After a loss nothing more may go to the windowing system but
  // ReleaseAfterLoss.
  virtual bool Lost() const = 0;
  virtual const char* LostReason() const = 0;
  // The connection itself is gone, not only the window: the host then
  // waits only a moment for the thread at the end. Any thread.
  virtual bool ConnectionLost() const = 0;
  // After a loss, instead of Close: gives back what the windowing
  // system's library holds on a dead connection, so that the process can
  // exit.
  virtual void ReleaseAfterLoss() {}

  // Who did not answer when the opening takes longer than the limit: "the
  // X server of display :1".
  virtual std::string Peer() const = 0;

  // The window stays once the run is over (one handed over, the root
  // window): the host then hands the thread the run's last screen at the
  // close, which Run shows before it returns. A window of the program's
  // own goes, and is not held up for it.
  virtual bool WindowStays() const { return false; }
};

// The backend a window of these settings is drawn by, in this build; each
// build defines it once (window_backend_choice.cpp on Linux, win32/ on
// Windows). Made on the frame loop's thread; nothing opens yet.
std::unique_ptr<WindowBackend> MakeWindowBackend(WindowLink& link, const DisplaySettings& settings);

// The backends that take events and refresh on a clock of their own (SDL,
// plain Xlib): Run is the loop of waiting for events and refreshing.
class RefreshedWindowBackend : public WindowBackend {
 public:
  void Run(WindowLink& link) final;

 protected:
  // Takes the window's events as they come, waiting for the first at most
  // `milliseconds`.
  virtual void WaitForEvents(int milliseconds) = 0;
  // Once a refresh: shows the picture the frame loop left, if there is a
  // new one or the window needs drawing again, and asks for the next.
  virtual void Refresh() = 0;
  // The time between two refreshes.
  virtual uint64_t RefreshNanoseconds() const = 0;
};
