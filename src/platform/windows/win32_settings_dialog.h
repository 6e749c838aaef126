#pragma once
#include <windows.h>

// The screensaver's settings dialog (/c, or no argument): the frame rate,
// the seed (empty: the time of day) and which of the four effects start
// on, read from and saved to the registry (win32_registry.h). Modal to
// `owner` when given. Returns once the dialog is closed.
void RunSettingsDialog(HWND owner);
