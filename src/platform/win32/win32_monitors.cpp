/*
 * Asks Windows afresh at each call for screen and window areas, and sizes a window by its client
 * area.
 */
#include "platform/win32/win32_monitors.h"

RECT VirtualScreen() {
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

RECT MonitorArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcMonitor;
}

void SizeClientArea(HWND window, int width, int height) {
  RECT client;
  RECT frame;
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  // The client area starts at 0, 0, so right and bottom are its size: 630 wide where 640 is wanted
  // adds 10 to the whole window, frame unchanged.
  int wider = width - client.right;
  int taller = height - client.bottom;
  if (wider != 0 || taller != 0) {
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + wider,
                 frame.bottom - frame.top + taller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
