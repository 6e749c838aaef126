#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A window the program was handed rather than made: xscreensaver's, one
// named by --window-id, or the root window. It is drawn on through a
// connection of its own with plain Xlib, and only drawn on: no keys or
// pointer are asked of it (its owner has them), and it is never mapped,
// moved, resized or decorated. Used on the window's thread only.
class XlibGivenWindow {
 public:
  XlibGivenWindow();
  ~XlibGivenWindow();
  XlibGivenWindow(const XlibGivenWindow&) = delete;
  XlibGivenWindow& operator=(const XlibGivenWindow&) = delete;

  // Connects to the X server of DISPLAY and takes the window (the root
  // window when `root`); false with `why` set.
  bool Open(unsigned long id, bool root, std::string& why);

  // Takes what the server sent, waiting for it at most `milliseconds`.
  void Wait(int milliseconds);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The size changed or the window was uncovered since the last Show.
  bool NeedsDrawing() const { return needsDrawing_; }

  // The window's whole area as 0x00RRGGBB pixels, Width() a row; valid
  // until the size changes.
  uint32_t* Pixels() { return pixels_.data(); }

  // Sends the given part of Pixels() to the window.
  void Show(int x, int y, int width, int height);

  // The window or its server went away; nothing more goes to it.
  bool Gone() const;
  const char* GoneReason() const;

 private:
  void Resize(int width, int height);
  struct Connection;
  Connection* x_;
  int width_ = 0;
  int height_ = 0;
  bool needsDrawing_ = true;
  std::vector<uint32_t> pixels_;
};

inline constexpr char kGivenWindowDestroyedReason[] =
    "the window is gone: another program destroyed it";
