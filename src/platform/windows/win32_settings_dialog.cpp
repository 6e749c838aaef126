#include "platform/windows/win32_settings_dialog.h"

#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/parse_number.h"
#include "platform/windows/win32_registry.h"
#include "platform/windows/win32_settings_ids.h"
#include "platform/windows/windows_text.h"

namespace {

constexpr wchar_t kTitle[] = L"Particles settings";

// The effects' boxes, made from the effect table at the dialog's start,
// two to a row in the template's dialog units below "Start with:", in the
// tab order after the seed's field. Each takes as its mnemonic the first
// letter of its label that no control before it has taken.
constexpr int kBoxLeft = 14;
constexpr int kBoxColumn = 96;
constexpr int kBoxTop = 60;
constexpr int kBoxRow = 15;
constexpr int kBoxWidth = 90;
constexpr int kBoxHeight = 11;
constexpr int kButtonsTop = 103;  // the template's OK and Cancel
static_assert(kBoxTop + static_cast<int>((kEffectCount - 1) / 2) * kBoxRow + kBoxHeight <= kButtonsTop,
              "the template has room for the effects' rows above its buttons");

int BoxId(size_t effect) { return PARTICLES_SETTINGS_FIRST_EFFECT + static_cast<int>(effect); }

// The letters the dialog's controls have taken as mnemonics ("&r").
std::wstring TakenMnemonics(HWND dialog) {
  std::wstring taken;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t text[128] = {};
    GetWindowTextW(child, text, 127);
    for (const wchar_t* at = wcschr(text, L'&'); at != nullptr && at[1] != L'\0';
         at = wcschr(at + 2, L'&')) {
      taken += static_cast<wchar_t>(towlower(at[1]));
    }
  }
  return taken;
}

std::wstring WithMnemonic(const std::wstring& label, std::wstring& taken) {
  for (size_t i = 0; i < label.size(); ++i) {
    wchar_t letter = static_cast<wchar_t>(towlower(label[i]));
    if (iswalpha(letter) && taken.find(letter) == std::wstring::npos) {
      taken += letter;
      return label.substr(0, i) + L"&" + label.substr(i);
    }
  }
  return label;
}

void AddEffectBoxes(HWND dialog) {
  auto font = static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  std::wstring taken = TakenMnemonics(dialog);
  HWND previous = GetDlgItem(dialog, PARTICLES_SETTINGS_SEED);
  for (size_t i = 0; i < kEffectCount; ++i) {
    int column = static_cast<int>(i % 2);
    int row = static_cast<int>(i / 2);
    RECT place{kBoxLeft + column * kBoxColumn, kBoxTop + row * kBoxRow,
               kBoxLeft + column * kBoxColumn + kBoxWidth, kBoxTop + row * kBoxRow + kBoxHeight};
    MapDialogRect(dialog, &place);
    std::wstring text = WithMnemonic(Widen(std::string(kEffects[i].label)), taken);
    HWND box = CreateWindowExW(0, L"BUTTON", text.c_str(),
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, place.left,
                               place.top, place.right - place.left, place.bottom - place.top,
                               dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(BoxId(i))),
                               GetModuleHandleW(nullptr), nullptr);
    SendMessageW(box, WM_SETFONT, font, FALSE);
    SetWindowPos(box, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = box;
  }
}

// A field's text, without the blanks a pasted number may bring.
std::string Text(HWND dialog, int id) {
  wchar_t text[32] = {};
  GetDlgItemTextW(dialog, id, text, 31);
  std::string narrow = Narrow(text, wcslen(text));
  std::erase(narrow, ' ');
  return narrow;
}

void Fill(HWND dialog) {
  ScreensaverSettings settings = LoadScreensaverSettings();
  SetDlgItemTextW(dialog, PARTICLES_SETTINGS_FPS, std::to_wstring(settings.fps).c_str());
  SetDlgItemTextW(dialog, PARTICLES_SETTINGS_SEED,
                  settings.seedGiven ? std::to_wstring(settings.seed).c_str() : L"");
  for (size_t i = 0; i < kEffectCount; ++i) {
    CheckDlgButton(dialog, BoxId(i),
                   settings.effects.*kEffects[i].startsOn ? BST_CHECKED : BST_UNCHECKED);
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
  for (size_t i = 0; i < kEffectCount; ++i) {
    settings.effects.*kEffects[i].startsOn = IsDlgButtonChecked(dialog, BoxId(i)) == BST_CHECKED;
  }
  std::string error;
  if (!SaveScreensaverSettings(settings, error)) {
    MessageBoxW(dialog, Widen(error).c_str(), kTitle, MB_OK | MB_ICONERROR);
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
      AddEffectBoxes(dialog);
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

void ShowSettingsDialog(HWND owner) {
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
