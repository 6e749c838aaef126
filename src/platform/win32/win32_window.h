#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/win32/win32_picture.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"

// A native Win32 window under the window host, on the window's own
// thread, as Win32 wants a window's messages taken on the thread that made
// it: the window, its messages, and each new picture the frame loop leaves
// in the link, told by a message the loop posts (which Windows' own loops
// for a move or a resize also pass on): a still screen wakes nothing.
// Three kinds, as the settings
// ask: a desktop window (keys, Alt+Enter, --fullscreen, --scale); a
// screensaver covering every monitor, ended by any key, click or real
// move of the pointer; and a preview, a child covering the client area
// of the window `windowId` names, ended when that window goes.
class Win32Window final : public WindowBackend {
 public:
  Win32Window(WindowLink& link, const DisplaySettings& settings);
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Makes the window and shows it; false with `why` set.
  bool Open(std::string& why) override;

  // Takes the thread's messages until the window is gone: destroyed on
  // kStop, which Wake posts when the frame loop is done with it, or with
  // the preview's host.
  void Run(WindowLink& link) override;

  // Posts kStop to the window, not the thread: a window's messages also
  // reach it while Windows holds the thread in its loop for a move or a
  // resize. A window already gone (its preview host took it) has ended
  // its thread itself.
  void Wake() override;

  // Destroys the window if it is still there.
  void Close() override;

  // The window only ever closes: a preview whose host went asks to close.
  bool Lost() const override { return false; }
  const char* LostReason() const override { return ""; }
  bool ConnectionLost() const override { return false; }
  std::string Peer() const override { return "Windows"; }

  // Posts kPicture to the window: the frame loop left a new picture.
  void PictureGiven() override;

  // Posted to the window when the frame loop is done with it.
  static constexpr UINT kStop = WM_APP + 1;
  // Posted to the window when the frame loop left a new picture.
  static constexpr UINT kPicture = WM_APP + 2;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleAsScreensaver(UINT message, WPARAM wParam);
  void HandleKeyDown(WPARAM virtualKey, bool repeat);
  void Deliver(PcKey key);
  void AskToClose();
  void Refresh();
  void Paint(HDC dc);
  void SetFullScreen(bool full);
  void FollowScaling(const RECT* suggested);
  void FollowParent();
  void FindMonitors();
  void CoverMonitors();

  WindowLink& link_;
  DisplaySettings settings_;
  HWND window_ = nullptr;
  std::atomic<HWND> posted_ = nullptr;  // the window, for Wake on another thread
  HWND parent_ = nullptr;  // the preview's host window
  bool fullScreen_ = false;
  WINDOWPLACEMENT windowed_{};  // kept while full screen
  POINT pointerStart_{0, 0};  // where the pointer rested when the screensaver began
  bool pointerKnown_ = false;
  bool closeAsked_ = false;
  Win32Picture picture_;  // the last picture too, to draw again when the window needs it
  MonitorAreas monitors_;  // a screensaver's, in the window's coordinates; none: the whole window
};
