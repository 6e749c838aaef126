#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"
#include "platform/window_host/window_picture.h"
#include "platform/window_host/window_picture_changes.h"
#include "platform/x11/xlib_given_window.h"

// The window's thread's side of a given window (see XlibGivenWindow): the
// latest picture, scaled to the window's size as it changes; of a new
// picture only the rows that changed are scaled and sent. It takes no
// keys; the window's owner ends the run with a signal.
class GivenWindowBackend final : public RefreshedWindowBackend {
 public:
  GivenWindowBackend(WindowLink& link, const DisplaySettings& settings)
      : link_(link), settings_(settings) {}

  bool Open(std::string& why) override;
  void Close() override { window_.Close(); }

  // Takes the server's events, waiting for them at most `milliseconds`.
  void WaitForEvents(int milliseconds) override { window_.Wait(milliseconds); }

  // Once a refresh: shows a new picture, or the last one again where the
  // window needs it.
  void Refresh() override;

  uint64_t RefreshNanoseconds() const override { return 1000000000u / 60; }
  bool Lost() const override { return window_.Gone(); }
  const char* LostReason() const override { return window_.GoneReason(); }
  bool ConnectionLost() const override { return window_.ConnectionLost(); }
  void ReleaseAfterLoss() override { window_.Close(); }
  std::string Peer() const override;

 private:
  // Shows the whole window (margins too) or only what changed of the
  // picture.
  enum class Area { Whole, Changes };
  void Draw(Area area);
  void DrawRows(int first, int end);
  void PutChanges();

  WindowLink& link_;
  DisplaySettings settings_;
  XlibGivenWindow window_;
  PictureScaler scaler_;
  PictureChanges changes_;
  int placedWidth_ = -1;  // the size the scaler was made for
  int placedHeight_ = -1;
  int screenFirst_ = 0;  // the screen rows that changed in the new picture
  int screenEnd_ = 0;
  int bandsDrawn_ = -1;  // the band the scaler last drew whole
};
