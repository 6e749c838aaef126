#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What Windows asks of a screensaver through its command line:
//   /s         run full screen;
//   /p HWND    draw the preview into the window HWND (an unsigned decimal);
//   /c [HWND]  show the settings, owned by the window HWND when given;
//   nothing    show the settings, as Explorer's "Configure" does.
// Windows and the programs around it write these in several ways, all
// taken: either case, '-' for '/', and the number after a ':' ("/p:1234",
// "/c:5678"), run together ("/p1234") or as the next argument.
enum class ScreensaverMode { Settings, Run, Preview };

struct ScreensaverRequest {
  ScreensaverMode mode = ScreensaverMode::Settings;
  uint64_t window = 0;  // /p's window, or /c's owner (0: none)
};

// Reads the arguments after the program's name; false with `error` set to
// one line that says what was wrong.
bool ParseScreensaverArguments(const std::vector<std::string>& arguments, ScreensaverRequest& request,
                               std::string& error);
