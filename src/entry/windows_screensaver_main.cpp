// The entry of particles.scr, the Windows screensaver: the same engine
// and window as particles.exe, started the way Windows starts
// screensavers (/s, /p HWND, /c; see win32_screensaver_args.h), with the
// settings the user chose in its dialog, kept in the registry. It writes
// nothing: nobody reads a screensaver's output.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "entry/run.h"
#include "platform/windows/win32_registry.h"
#include "platform/windows/win32_screensaver_args.h"
#include "platform/windows/win32_settings_dialog.h"
#include "platform/windows/windows_text.h"

namespace {

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    arguments.push_back(Narrow(words[i], wcslen(words[i])));
  }
  LocalFree(words);
  return arguments;
}

// Full screen or in the preview, until the user is back or the preview's
// window goes.
int RunScreensaver(const ScreensaverRequest& request) {
  ScreensaverSettings chosen = LoadScreensaverSettings();
  RunSettings settings;
  settings.display = DisplayKind::Window;
  settings.displaySettings.screensaver = request.mode == ScreensaverMode::Run;
  settings.displaySettings.windowId = static_cast<unsigned long>(request.window);
  settings.seedGiven = chosen.seedGiven;
  settings.seed = chosen.seed;
  settings.startEffects = chosen.effects;
  settings.pace = chosen.fps;
  settings.frameRateReport = false;  // nobody reads a screensaver's output
  Run run;
  int status = 0;
  if (!run.Begin(std::move(settings), status)) {
    return status;
  }
  if (!run.state().platform.screen.open) {
    return 1;
  }
  return run.FramesToEnd();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ScreensaverRequest request;
  std::string error;
  if (!ParseScreensaverArguments(Arguments(), request, error)) {
    std::wstring text = Widen("particles.scr: " + error);
    MessageBoxW(nullptr, text.c_str(), L"Particles", MB_OK | MB_ICONERROR);
    return kStatusBadArguments;
  }
  if (request.mode == ScreensaverMode::Settings) {
    ShowSettingsDialog(reinterpret_cast<HWND>(static_cast<uintptr_t>(request.window)));
    return 0;
  }
  return RunScreensaver(request);
}
