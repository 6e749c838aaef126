#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/window/xlib_given_window.h"
#include "platform/window/window_link.h"
#include "platform/window/window_picture.h"
#include "platform/window/window_picture_changes.h"

// The window's thread's side of a given window (see GivenWindow): the
// latest picture, scaled to the window's size as it changes; of a new
// picture only the rows that changed are scaled and sent. It takes no
// keys; the window's owner ends the run with a signal.
class GivenSession {
 public:
  GivenSession(WindowLink& link, const DisplaySettings& settings)
      : link_(link), settings_(settings) {}

  bool Open(std::string& why);
  void Close() {}

  // Takes the server's events, waiting for them at most `milliseconds`.
  void WaitForEvents(int milliseconds) { window_.Wait(milliseconds); }

  // Once a refresh: shows a new picture, or the last one again where the
  // window needs it.
  void Refresh();

  uint64_t RefreshNanoseconds() const { return 1000000000u / 60; }
  bool Lost() const { return window_.Gone(); }
  const char* LostReason() const { return window_.GoneReason(); }

 private:
  void Draw(bool whole);
  void DrawRows(int first, int end);

  WindowLink& link_;
  DisplaySettings settings_;
  GivenWindow window_;
  PictureScaler scaler_;
  PictureChanges changes_;
  int placedWidth_ = -1;  // the size the scaler was made for
  int placedHeight_ = -1;
  int screenFirst_ = 0;  // the screen rows that changed in the new picture
  int screenEnd_ = 0;
  int bandsDrawn_ = -1;  // the band the scaler last drew whole
};
