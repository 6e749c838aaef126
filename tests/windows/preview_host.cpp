// A helper of the tests under Wine, which shows no child window of one
// process inside another's window:
//   preview_host host
//     makes a window titled "preview host", prints its handle (as Windows
//     hands it to particles.scr /p), and destroys it once the preview's
//     child window is in it (a host that went before the preview came
//     would test nothing), printing "child" before and "gone" after;
//   preview_host draw SEED WIDTH HEIGHT
//     makes the window with a client area of WIDTH x HEIGHT and runs the
//     animation of SEED in it at 30 frames a second through the very code
//     of the screensaver's preview (a child window, the picture shrunk),
//     until the window is closed.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "entry/run.h"

namespace {

constexpr wchar_t kClassName[] = L"preview host";

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(int width, int height) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExW(0, kClassName, L"preview host", style, 40, 40,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  return window;
}

void Pump() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

int Host() {
  HWND window = MakeWindow(320, 240);
  std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  std::fflush(stdout);
  // Windows tells a parent of no child made by another process, so the
  // host looks for it.
  SetTimer(window, 1, 50, [](HWND w, UINT, UINT_PTR timer, DWORD) {
    if (GetWindow(w, GW_CHILD) != nullptr) {
      KillTimer(w, timer);
      std::printf("child\n");
      std::fflush(stdout);
      DestroyWindow(w);
    }
  });
  Pump();
  std::printf("gone\n");
  return 0;
}

int Draw(uint32_t seed, int width, int height) {
  // The host window lives on a thread of its own that takes its messages,
  // as the host of a real preview does.
  HWND window = nullptr;
  std::atomic<bool> made = false;
  std::thread host([&] {
    window = MakeWindow(width, height);
    made.store(true);
    made.notify_all();
    Pump();
  });
  made.wait(false);
  RunSettings settings;
  settings.display = DisplayKind::Window;
  settings.displaySettings.windowId = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window));
  settings.seedGiven = true;
  settings.seed = seed;
  settings.pace = 30;
  settings.frameRateReport = false;
  Run run;
  int status = 1;
  if (run.Begin(std::move(settings), status) && run.state().platform.screen.open) {
    StopReason reason;
    while ((reason = run.Frame()) == StopReason::None) {
    }
    status = run.End(reason);
  } else {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  host.join();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "host") == 0) {
    return Host();
  }
  if (argc == 5 && std::strcmp(argv[1], "draw") == 0) {
    return Draw(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)), std::atoi(argv[3]),
                std::atoi(argv[4]));
  }
  std::fprintf(stderr, "usage: preview_host host | draw SEED WIDTH HEIGHT\n");
  return 2;
}
