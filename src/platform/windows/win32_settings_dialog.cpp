#include "platform/windows/win32_settings_dialog.h"

#include <cstdint>
#include <string>

#include "platform/parse_number.h"
#include "platform/windows/win32_registry.h"
#include "platform/windows/win32_settings_ids.h"

namespace {

constexpr wchar_t kTitle[] = L"Particles settings";

constexpr int kBoxes[] = {PARTICLES_SETTINGS_SNOW, PARTICLES_SETTINGS_FIREWORKS,
                          PARTICLES_SETTINGS_FOUNTAINS, PARTICLES_SETTINGS_SWIRL};
constexpr bool StartEffects::*kSwitches[] = {&StartEffects::snow, &StartEffects::fireworks,
                                             &StartEffects::fountains, &StartEffects::swirl};

std::string Text(HWND dialog, int id) {
  wchar_t text[32] = {};
  GetDlgItemTextW(dialog, id, text, 31);
  std::string narrow;
  for (const wchar_t* c = text; *c != L'\0'; ++c) {
    if (*c != L' ') {
      narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
    }
  }
  return narrow;
}

void Fill(HWND dialog) {
  ScreensaverSettings settings = LoadScreensaverSettings();
  SetDlgItemTextW(dialog, PARTICLES_SETTINGS_FPS, std::to_wstring(settings.fps).c_str());
  SetDlgItemTextW(dialog, PARTICLES_SETTINGS_SEED,
                  settings.seedGiven ? std::to_wstring(settings.seed).c_str() : L"");
  for (int i = 0; i < 4; ++i) {
    CheckDlgButton(dialog, kBoxes[i], settings.effects.*kSwitches[i] ? BST_CHECKED : BST_UNCHECKED);
  }
}

// Saves what the dialog holds; false (the dialog stays) when a field is
// not a value the screensaver takes, after saying so.
bool Save(HWND dialog) {
  ScreensaverSettings settings;
  std::string fps = Text(dialog, PARTICLES_SETTINGS_FPS);
  std::string seed = Text(dialog, PARTICLES_SETTINGS_SEED);
  const wchar_t* problem = nullptr;
  int field = PARTICLES_SETTINGS_FPS;
  if (!ParseNumber<int32_t>(fps, 1, kMaxScreensaverFps, settings.fps)) {
    problem = L"The frame rate is a whole number from 1 to 1000.";
  } else if (!seed.empty() && !ParseNumber<uint32_t>(seed, 0, UINT32_MAX, settings.seed)) {
    problem = L"The seed is a whole number from 0 to 4294967295, or empty.";
    field = PARTICLES_SETTINGS_SEED;
  }
  if (problem != nullptr) {
    MessageBoxW(dialog, problem, kTitle, MB_OK | MB_ICONWARNING);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, field)), TRUE);
    return false;
  }
  settings.seedGiven = !seed.empty();
  for (int i = 0; i < 4; ++i) {
    settings.effects.*kSwitches[i] = IsDlgButtonChecked(dialog, kBoxes[i]) == BST_CHECKED;
  }
  std::string error;
  if (!SaveScreensaverSettings(settings, error)) {
    std::wstring text(error.begin(), error.end());
    MessageBoxW(dialog, text.c_str(), kTitle, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

// The dialog manager does the rest as in any dialog: the keys first in the
// frame rate's field, its text selected; Tab, Enter and Esc; the field
// that had the keys gets them back when the dialog is active again.
INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      Fill(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && Save(dialog)) {
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void RunSettingsDialog(HWND owner) {
  // A number that names no window (a stale handle, a mistake) would make
  // Windows refuse the dialog: it is shown on its own instead.
  if (owner != nullptr && !IsWindow(owner)) {
    owner = nullptr;
  }
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(PARTICLES_SETTINGS_DIALOG), owner,
                  Procedure, 0);
  if (owner != nullptr) {
    SetForegroundWindow(owner);
  }
}
