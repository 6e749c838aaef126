#pragma once
#include <cstdint>
#include <string>

// What the window's thread (window_thread.cpp) drives: a window of its own
// through SDL (SdlWindow), or a window handed over, drawn on with plain
// Xlib (GivenWindowBackend). Every call is made on the window's thread.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Opens the window; false with `why` set.
  virtual bool Open(std::string& why) = 0;
  // Gives the window back. Never after the connection is lost.
  virtual void Close() = 0;

  // Takes the window's events as they come, waiting for the first at most
  // `milliseconds`.
  virtual void WaitForEvents(int milliseconds) = 0;
  // Once a refresh: shows the picture the frame loop left, if there is a
  // new one or the window needs drawing again, and asks for the next.
  virtual void Refresh() = 0;
  // The time between two refreshes.
  virtual uint64_t RefreshNanoseconds() const = 0;

  // The connection or the window went away, and why.
  virtual bool Lost() const = 0;
  virtual const char* LostReason() const = 0;
};
