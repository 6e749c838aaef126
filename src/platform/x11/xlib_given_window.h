#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_host/monitors.h"

// A window the program was handed rather than made: xscreensaver's, one
// named by --window-id, or the root window. It is drawn on through a
// connection of its own with plain Xlib, and only drawn on: no keys or
// pointer are asked of it (its owner has them), and it is never mapped,
// moved, resized or decorated. Used on the window's thread only.
//
// The picture goes straight into the window, band by band from a buffer
// the X server shares (MIT-SHM) where it can, else through the connection
// (a remote server). A band up to kBandBytes is one request, which the
// server shows whole: no torn picture, and no pixmap behind the window.
class XlibGivenWindow {
 public:
  static constexpr long kBandBytes = 64L << 20;

  XlibGivenWindow();
  ~XlibGivenWindow();
  XlibGivenWindow(const XlibGivenWindow&) = delete;
  XlibGivenWindow& operator=(const XlibGivenWindow&) = delete;

  // Connects to the X server of DISPLAY and takes the window (the root
  // window when `root`); false with `why` set.
  bool Open(unsigned long id, bool root, std::string& why);

  // Lets go of the window and the connection, on a dead connection too;
  // the destructor does it otherwise. On the thread that opened it: Xlib
  // keeps its display lock taken after a loss.
  void Close();

  // Takes what the server sent, waiting for it at most `milliseconds`.
  void Wait(int milliseconds);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The size changed or the window was uncovered since the last Finish.
  bool NeedsDrawing() const { return needsDrawing_; }
  // The monitors the window covers, in its own coordinates: the root
  // window's are the screen's (followed as they change), any other
  // window is one monitor, its owner's business.
  const MonitorAreas& Monitors() const { return monitors_; }
  // Goes up each time the size or the monitors change.
  int Layout() const { return layout_; }

  // The 16 colours as the window's pixel values, which the band holds:
  // true colour of 15, 16, 24, 30 or 32 bits (alpha opaque).
  const std::array<uint32_t, 16>& Pixels() const;

  // The band: room for BandRows() rows of `width` pixels of Pixels(), to be
  // put together in and then sent with Put. Made again when the width
  // changes; waits for the server to be done with what was sent from it.
  uint32_t* Band(int width, int rows);
  int BandRows() const { return bandRows_; }
  // Goes up each time the band is made anew: what it held is gone.
  int BandsMade() const { return bandsMade_; }

  // Sends `rows` rows of the band from row `first` to the window at (x, y).
  void Put(int first, int rows, int x, int y) { Put(0, first, bandWidth_, rows, x, y); }
  // Only columns [left, left + width) of them.
  void Put(int left, int first, int width, int rows, int x, int y);
  // Paints the window black but for `pictures`.
  void ClearAround(const std::vector<PicturePlace>& pictures);
  // The frame's puts are all made: sends them.
  void Finish();

  // The server takes the pictures through shared memory.
  bool SharedMemory() const;

  // The window or its server went away; nothing more goes to it.
  bool Lost() const;
  const char* LostReason() const;
  // Of which: the connection to the server broke. Any thread.
  bool ConnectionLost() const;

 private:
  bool MakeBand(int width, int rows);
  void FindMonitors();
  void FreeBand();
  uint32_t* BandPixels();
  void Pack(int left, int first, int width, int rows);
  struct Connection;
  Connection* x_;
  int width_ = 0;
  int height_ = 0;
  int bandWidth_ = 0;
  int bandRows_ = 0;
  int bandsMade_ = 0;
  bool needsDrawing_ = true;
  bool closed_ = false;
  bool root_ = false;
  MonitorAreas monitors_;
  int layout_ = 0;
};

