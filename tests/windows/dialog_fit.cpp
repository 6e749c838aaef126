// Shows the screensaver's settings dialog through its own code and, once
// it is on the screen, measures the text of every label, check box, button
// and field in the control's own font against the control's area:
//   dialog_fit
// Prints "dpi N dialog W x H", then a line a control, "fits" or "CUT",
// closes the dialog, and exits 1 when any text is cut.
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/windows/win32_settings_dialog.h"

namespace {

int cut = 0;

// The room a control leaves its text, in pixels at `dpi`: a check box
// takes its box and the gap after it, a button its edges.
int TextRoom(HWND control, int width, int dpi) {
  wchar_t kind[32] = {};
  GetClassNameW(control, kind, 32);
  if (lstrcmpiW(kind, L"Button") != 0) {
    return width;
  }
  LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
  bool box = type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON;
  return width - MulDiv(box ? 17 : 6, dpi, 96);
}

BOOL CALLBACK Measure(HWND control, LPARAM dpi) {
  wchar_t text[128] = {};
  GetWindowTextW(control, text, 128);
  RECT area;
  GetClientRect(control, &area);
  HDC dc = GetDC(control);
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  RECT need{0, 0, 0, 0};
  // The widest text the control is made for: a field's its largest value.
  std::wstring sample = text[0] != L'\0' ? text : L"4294967295";
  DrawTextW(dc, sample.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  bool fits = need.right <= TextRoom(control, area.right, static_cast<int>(dpi)) &&
              need.bottom <= area.bottom;
  cut += fits ? 0 : 1;
  char narrow[256] = {};
  WideCharToMultiByte(CP_UTF8, 0, sample.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
  std::printf("%s '%s': text %ld x %ld in %ld x %ld\n", fits ? "fits" : "CUT", narrow, need.right,
              need.bottom, area.right, area.bottom);
  return TRUE;
}

void CheckWhenShown() {
  HWND dialog = nullptr;
  // Wine may take a while to show a first window.
  for (int tries = 0; tries < 1200; ++tries) {
    dialog = FindWindowW(nullptr, L"Particles settings");
    if (dialog != nullptr && IsWindowVisible(dialog)) {
      break;
    }
    dialog = nullptr;
    Sleep(50);
  }
  if (dialog == nullptr) {
    std::printf("CUT: no dialog shown\n");
    cut = 1;
    return;
  }
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  RECT area;
  GetClientRect(dialog, &area);
  std::printf("dpi %d dialog %ld x %ld\n", dpi, area.right, area.bottom);
  EnumChildWindows(dialog, Measure, dpi);
  std::fflush(stdout);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

int main() {
  std::thread checker(CheckWhenShown);
  ShowSettingsDialog(nullptr);
  checker.join();
  return cut == 0 ? 0 : 1;
}
