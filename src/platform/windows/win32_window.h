#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/window/window_link.h"
#include "platform/windows/win32_picture.h"

// The window's side of the Win32 display, on the window's own thread:
// the window, its messages, and about 60 times a second the latest
// picture the frame loop left in the link. Three kinds, as the settings
// ask: a desktop window (keys, Alt+Enter, --fullscreen, --scale); a
// screensaver covering every monitor, ended by any key, click or real
// move of the pointer; and a preview, a child covering the client area
// of the window `windowId` names, ended when that window goes.
class Win32Window {
 public:
  Win32Window(WindowLink& link, const DisplaySettings& settings);
  ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Makes the window and shows it; false with `why` set.
  bool Open(std::string& why);

  // Takes the thread's messages until the window is gone: destroyed on
  // kStop, which the frame loop posts when it is done with it, or with
  // the preview's host.
  void Run();

  HWND Handle() const { return window_; }

  // Posted to the window by the frame loop when it is done with it.
  static constexpr UINT kStop = WM_APP + 1;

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

  WindowLink& link_;
  DisplaySettings settings_;
  HWND window_ = nullptr;
  HWND parent_ = nullptr;  // the preview's host window
  bool fullScreen_ = false;
  WINDOWPLACEMENT windowed_{};  // kept while full screen
  POINT pointerStart_{0, 0};  // where the pointer rested when the screensaver began
  bool pointerKnown_ = false;
  bool closeAsked_ = false;
  Win32Picture picture_;  // the last picture too, to draw again when the window needs it
};
