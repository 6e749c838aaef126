#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"
#include "platform/window_host/window_picture.h"
#include "platform/window_host/window_picture_changes.h"
#include "platform/x11/xlib_given_window.h"

// The window's thread's side of a given window (see XlibGivenWindow): the
// latest picture, scaled to the window's size as it changes, or on the
// root window once on each monitor at the monitor's own size; of a new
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
  bool Lost() const override { return window_.Lost(); }
  const char* LostReason() const override { return window_.LostReason(); }
  bool ConnectionLost() const override { return window_.ConnectionLost(); }
  void ReleaseAfterLoss() override { window_.Close(); }
  std::string Peer() const override;
  bool WindowStays() const override { return true; }

 private:
  // One size of picture, scaled once into its columns of the band,
  // whichever monitors show it.
  struct Size {
    PictureScaler scaler;
    int bandLeft = 0;
  };
  // A monitor's picture: its size's columns of the band, and its place.
  struct Shown {
    int size;
    PicturePlace place;
  };

  // Shows the whole window (margins too) or only what changed of the
  // pictures.
  enum class Area { Whole, Changes };
  void Draw(Area area);
  void Place();
  void DrawChanges(uint32_t* band);
  void DrawRows(int end);
  void PutChanges(const PicturePlace& place, const Size& size);

  WindowLink& link_;
  DisplaySettings settings_;
  XlibGivenWindow window_;
  PictureChanges changes_;
  std::vector<Size> sizes_;
  std::vector<Shown> shown_;
  std::vector<PicturePlace> places_;  // every monitor's picture
  int bandWidth_ = 0;   // the sizes side by side
  int bandHeight_ = 0;  // the tallest
  int placedLayout_ = -1;  // the window's layout the pictures were placed for
  int screenFirst_ = 0;  // the screen rows that changed in the new picture
  int screenEnd_ = 0;
  int bandsDrawn_ = -1;  // the band last drawn whole
};
