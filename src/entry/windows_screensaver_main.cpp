// The entry of particles.scr, the Windows screensaver: the same engine
// and window as particles.exe, started the way Windows starts
// screensavers (/s, /p HWND, /c; see win32_screensaver_args.h), with the
// settings the user chose in its dialog, kept in the registry. It writes
// nothing: nobody reads a screensaver's output.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/windows/win32_registry.h"
#include "platform/windows/win32_screensaver_args.h"
#include "platform/windows/win32_settings_dialog.h"

namespace {

constexpr int kStatusBadArguments = 2;

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    std::string narrow;
    for (const wchar_t* c = words[i]; *c != L'\0'; ++c) {
      narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
    }
    arguments.push_back(narrow);
  }
  LocalFree(words);
  return arguments;
}

// Full screen or in the preview, until the user is back or the preview's
// window goes.
int RunScreensaver(const ScreensaverRequest& request) {
  ScreensaverSettings settings = LoadScreensaverSettings();
  auto state = std::make_unique<State>();
  State& s = *state;
  Platform& platform = s.platform;
  platform.displayRequest = DisplayKind::Window;
  platform.displaySettings.screensaver = request.mode == ScreensaverMode::Run;
  platform.displaySettings.windowId = static_cast<unsigned long>(request.window);
  platform.seedGiven = settings.seedGiven;
  platform.seed = settings.seed;
  platform.startEffects = settings.effects;
  platform.pace = settings.fps;
  std::string why;
  Startup(s, why);
  if (!platform.screen.open) {
    return 1;
  }
  while (StepFrame(s) == StopReason::None) {
  }
  StopClock(s);
  CloseDisplay(platform);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ScreensaverRequest request;
  std::string error;
  if (!ParseScreensaverArguments(Arguments(), request, error)) {
    std::wstring text = L"particles.scr: " + std::wstring(error.begin(), error.end());
    MessageBoxW(nullptr, text.c_str(), L"Particles", MB_OK | MB_ICONERROR);
    return kStatusBadArguments;
  }
  if (request.mode == ScreensaverMode::Settings) {
    RunSettingsDialog(reinterpret_cast<HWND>(static_cast<uintptr_t>(request.window)));
    return 0;
  }
  return RunScreensaver(request);
}
