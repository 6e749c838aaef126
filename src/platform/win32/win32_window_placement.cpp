#include "platform/win32/win32_window.h"

#include "platform/win32/win32_monitors.h"

// Where the window is: its monitors, its scaling, full screen.

// The window moved to a monitor of another scaling (`suggested`: the
// place Windows offers, the same size on that monitor), or the monitors
// changed (null). Its pixels stay the monitor's: the picture is placed
// again in the new area by the whole-scale and fit rules.
void Win32Window::FollowScaling(const RECT* suggested) {
  if (parent_ != nullptr) {
    return;  // the preview follows its host's area
  }
  if (settings_.screensaver) {
    CoverMonitors();
    return;
  }
  RECT area;
  if (fullScreen_) {
    area = MonitorArea(window_);
  } else if (suggested != nullptr) {
    area = *suggested;
  } else {
    return;
  }
  SetWindowPos(window_, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, FALSE);
}

// A screensaver shows the picture once on each monitor of the virtual
// screen it covers; any other window is one monitor.
void Win32Window::FindMonitors() {
  monitors_.clear();
  if (!settings_.screensaver || parent_ != nullptr) {
    return;
  }
  RECT window;
  GetWindowRect(window_, &window);
  MonitorAreas reported;
  auto gather = [](HMONITOR, HDC, LPRECT area, LPARAM into) -> BOOL {
    auto& list = *reinterpret_cast<MonitorAreas*>(into);
    list.push_back({static_cast<int>(area->left), static_cast<int>(area->top),
                    static_cast<int>(area->right - area->left), static_cast<int>(area->bottom - area->top)});
    return list.size() <= kMostMonitors;  // one more than that is absurd enough
  };
  EnumDisplayMonitors(nullptr, nullptr, gather, reinterpret_cast<LPARAM>(&reported));
  for (PicturePlace& area : reported) {
    area.x -= window.left;
    area.y -= window.top;
  }
  monitors_ = SaneMonitors(std::move(reported), window.right - window.left, window.bottom - window.top);
}

void Win32Window::CoverMonitors() {
  RECT screen = VirtualScreen();
  SetWindowPos(window_, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
               screen.bottom - screen.top, SWP_NOACTIVATE);
  FindMonitors();
  InvalidateRect(window_, nullptr, FALSE);
}

// Full screen covers the monitor the window is on, without a frame, and
// going back restores the window as it was, maximised or not.
void Win32Window::SetFullScreen(bool full) {
  if (full == fullScreen_) {
    return;
  }
  if (full) {
    windowed_.length = sizeof windowed_;
    GetWindowPlacement(window_, &windowed_);
    RECT area = MonitorArea(window_);
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  } else {
    SetWindowLongPtrW(window_, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPlacement(window_, &windowed_);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  fullScreen_ = full;
  InvalidateRect(window_, nullptr, FALSE);
}
