#pragma once
#include <windows.h>

// The screensaver's settings dialog (/c, or no argument): the frame rate,
// the seed (empty: the time of day) and which of the four effects start
// on, read from and saved to the registry (win32_registry.h). Its layout
// is the template PARTICLES_SETTINGS_DIALOG in the program's resources.
// Modal to `owner` when that is a window; on its own otherwise. Returns
// once the dialog is closed.
void ShowSettingsDialog(HWND owner);
