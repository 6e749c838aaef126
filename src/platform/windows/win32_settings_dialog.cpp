/*
 * Builds a settings window by hand from plain Win32 controls and runs it as a modal dialog.
 * RunSettingsDialog creates the window and pumps messages. WM_CREATE fills it from the stored
 * settings, and OK reads the controls back, checks them and saves them before the window is
 * destroyed. The state shared with the window procedure is one Dialog on RunSettingsDialog's
 * stack, reached through the window's user data. Its done flag, set on WM_DESTROY, ends the loop.
 */
#include "platform/windows/win32_settings_dialog.h"

#include <cstdint>
#include <string>

#include "platform/parse_number.h"
#include "platform/windows/win32_registry.h"

namespace {

constexpr wchar_t kClassName[] = L"particles settings";
constexpr wchar_t kTitle[] = L"Particles settings";

enum Control : int {
  kFps = 101,
  kSeed,
  kSnow,
  kFireworks,
  kFountains,
  kSwirl,
};

struct Dialog {
  HWND window = nullptr;
  HWND focus = nullptr;  // the field that had the keys when it was last active
  bool done = false;
};

// Index i means the same effect here, in kSwitches and in Build's names, so all three must keep
// one order: 2 is kFountains, &StartEffects::fountains and "Fountains".
constexpr int kBoxes[] = {kSnow, kFireworks, kFountains, kSwirl};
constexpr bool StartEffects::*kSwitches[] = {&StartEffects::snow, &StartEffects::fireworks,
                                             &StartEffects::fountains, &StartEffects::swirl};

// For a child window the menu argument carries the control's id, by which Text and Save find it
// again. Labels pass 0, as nothing looks them up.
HWND Add(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y, int width,
         int height, int id) {
  // The view compares the characters; a bare == on the two pointers would compare addresses.
  HWND control = CreateWindowExW(kind == std::wstring_view(L"EDIT") ? WS_EX_CLIENTEDGE : 0, kind,
                                 text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  return control;
}

// Reads at most 30 characters, since the count of 31 includes the terminator. Spaces are dropped,
// so "1 000" reads as "1000", and a character beyond ASCII becomes '?', which cannot pass for a
// digit.
std::string Text(HWND window, int id) {
  wchar_t text[32] = {};
  GetDlgItemTextW(window, id, text, 31);
  std::string narrow;
  for (const wchar_t* c = text; *c != L'\0'; ++c) {
    if (*c != L' ') {
      narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
    }
  }
  return narrow;
}

void Build(HWND window) {
  ScreensaverSettings settings = LoadScreensaverSettings();
  Add(window, L"STATIC", L"Frame rate (1 to 1000 a second):", 0, 12, 14, 200, 18, 0);
  // ES_NUMBER stops other characters from being typed but not from being pasted, so Save still has
  // to parse the text.
  Add(window, L"EDIT", std::to_wstring(settings.fps).c_str(), WS_TABSTOP | ES_NUMBER, 215, 10, 80,
      22, kFps);
  Add(window, L"STATIC", L"Seed (empty: the time of day):", 0, 12, 44, 200, 18, 0);
  // A given seed of 0 shows as "0"; an empty field stands for no seed at all.
  Add(window, L"EDIT", settings.seedGiven ? std::to_wstring(settings.seed).c_str() : L"",
      WS_TABSTOP | ES_NUMBER, 215, 40, 80, 22, kSeed);
  Add(window, L"STATIC", L"Start with:", 0, 12, 76, 200, 18, 0);
  const wchar_t* names[] = {L"Snow", L"Fireworks", L"Fountains", L"Swirl"};
  for (int i = 0; i < 4; ++i) {
    // Two columns, filled row by row: i = 3 gives x = 24 + 140 = 164 and y = 96 + 24 = 120.
    HWND box = Add(window, L"BUTTON", names[i], WS_TABSTOP | BS_AUTOCHECKBOX, 24 + (i % 2) * 140,
                   96 + (i / 2) * 24, 130, 20, kBoxes[i]);
    SendMessageW(box, BM_SETCHECK, settings.effects.*kSwitches[i] ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  Add(window, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 134, 156, 75, 26, IDOK);
  Add(window, L"BUTTON", L"Cancel", WS_TABSTOP, 220, 156, 75, 26, IDCANCEL);
}

// As in a dialog: the keys go back to the field that had them, its text
// selected, so that typing replaces it.
void Activated(Dialog& dialog, bool active) {
  if (!active) {
    dialog.focus = GetFocus();
    return;
  }
  // Nothing is remembered at the first activation, so the frame rate field gets the keys.
  HWND field = dialog.focus != nullptr ? dialog.focus : GetDlgItem(dialog.window, kFps);
  SetFocus(field);
  SendMessageW(field, EM_SETSEL, 0, -1);
}

// Saves what the dialog holds; false (the dialog stays) when a field is
// not a value the screensaver takes, after saying so.
bool Save(HWND window) {
  ScreensaverSettings settings;
  std::string fps = Text(window, kFps);
  std::string seed = Text(window, kSeed);
  const wchar_t* problem = nullptr;
  // Only the first problem is reported. The limit comes from kMaxScreensaverFps, while the 1000 in
  // this message and in Build's label is written out, so a change to one needs the others.
  if (!ParseNumber<int32_t>(fps, 1, kMaxScreensaverFps, settings.fps)) {
    problem = L"The frame rate is a whole number from 1 to 1000.";
  } else if (!seed.empty() && !ParseNumber<uint32_t>(seed, 0, UINT32_MAX, settings.seed)) {
    problem = L"The seed is a whole number from 0 to 4294967295, or empty.";
  }
  if (problem != nullptr) {
    MessageBoxW(window, problem, kTitle, MB_OK | MB_ICONWARNING);
    return false;
  }
  settings.seedGiven = !seed.empty();
  for (int i = 0; i < 4; ++i) {
    settings.effects.*kSwitches[i] = IsDlgButtonChecked(window, kBoxes[i]) == BST_CHECKED;
  }
  std::string error;
  if (!SaveScreensaverSettings(settings, error)) {
    std::wstring text(error.begin(), error.end());
    MessageBoxW(window, text.c_str(), kTitle, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for the messages that come before WM_CREATE, hence the checks below.
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE: {
      auto* created = reinterpret_cast<Dialog*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      created->window = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      Build(window);
      return 0;
    }
    case WM_ACTIVATE:
      if (dialog != nullptr) {
        Activated(*dialog, LOWORD(wParam) != WA_INACTIVE);
      }
      // Not passed to DefWindowProcW, which would give the keys to the window itself instead of
      // the field.
      return 0;
    case WM_COMMAND:
      // IsDialogMessageW turns Esc into IDCANCEL, so the key and the button end up here alike. A
      // failed Save leaves the window open with its fields as typed.
      if (LOWORD(wParam) == IDOK && Save(window)) {
        DestroyWindow(window);
      } else if (LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(window);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (dialog != nullptr) {
        // A flag rather than PostQuitMessage, whose WM_QUIT would concern the whole thread and not
        // just this dialog's loop.
        dialog->done = true;
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void RunSettingsDialog(HWND owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kClassName;
  // The result is not needed: on a second call in one process the class already exists, and the
  // window is made from that one.
  RegisterClassExW(&windowClass);
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
  // The client area the controls are laid out in, which AdjustWindowRectEx grows by the caption
  // and borders. Cancel ends at 220 + 75 = 295, leaving 15 of the 310 at the right.
  RECT frame{0, 0, 310, 194};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  // Stays in use if the work area cannot be read.
  RECT work{0, 0, 800, 600};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  Dialog dialog;
  // WM_CREATE is handled inside this call, so the controls exist before it returns.
  dialog.window = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, kTitle, style,
                                  work.left + (work.right - work.left - width) / 2,
                                  work.top + (work.bottom - work.top - height) / 2, width, height,
                                  owner, nullptr, instance, &dialog);
  if (dialog.window == nullptr) {
    return;
  }
  if (owner != nullptr) {
    // A disabled owner takes no mouse or key input, which is what makes the dialog modal.
    EnableWindow(owner, FALSE);
  }
  ShowWindow(dialog.window, SW_SHOW);
  MSG message;
  // The flag is tested first: once the window is gone, GetMessageW could wait for a message that
  // never comes.
  while (!dialog.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Enter and Esc as in any dialog.
    if (!IsDialogMessageW(dialog.window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (owner != nullptr) {
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
  }
}
