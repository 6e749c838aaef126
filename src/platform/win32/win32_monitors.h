#pragma once
#include <windows.h>

// The areas a window of ours covers, in the monitors' own pixels (the
// programs tell Windows they know each monitor's scaling).

// Every monitor's area, as the screensaver covers it.
RECT VirtualScreen();

// The whole area of the monitor `window` is on (most of).
RECT MonitorArea(HWND window);

// Makes the client area of `window` exactly `width` x `height`, whatever
// its frame takes at the scaling of the monitor it is on.
void SizeClientArea(HWND window, int width, int height);
