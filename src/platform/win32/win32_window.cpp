#include "platform/win32/win32_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win32/win32_keys.h"
#include "platform/win32/win32_monitors.h"

namespace {

constexpr wchar_t kClassName[] = L"particles";
constexpr wchar_t kTitle[] = L"particles";
// A preview also looks at its host's size on a clock: the host tells its
// child nothing when it is resized. GDI's timers tick at the system's 64 a
// second at best.
constexpr UINT_PTR kFollowTimer = 1;
constexpr UINT kFollowMilliseconds = 15;

Win32Modifiers HeldModifiers() {
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

bool RegisterClassOnce(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window, see Open
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The program's icon (its resources), at the sizes of this monitor's
  // scaling, which the icon holds pixel for pixel.
  windowClass.hIcon = LoadIconW(instance, L"PARTICLES");
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"PARTICLES", IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

std::string LastError(const char* what) {
  return std::string("cannot open the window: ") + what + " (Windows error " +
         std::to_string(GetLastError()) + ")";
}

}  // namespace

Win32Window::Win32Window(WindowLink& link, const DisplaySettings& settings)
    : link_(link), settings_(settings), picture_(settings.scale) {
  link_.changedPicturesOnly = true;  // each one given is posted (PictureGiven)
}

void Win32Window::Close() {
  if (window_ != nullptr) {
    DestroyWindow(window_);
  }
}

void Win32Window::Wake() {
  if (HWND window = posted_.load(std::memory_order_acquire)) {
    PostMessageW(window, kStop, 0, 0);
  }
}

void Win32Window::PictureGiven() {
  if (HWND window = posted_.load(std::memory_order_acquire)) {
    PostMessageW(window, kPicture, 0, 0);
  }
}

bool Win32Window::Open(std::string& why) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterClassOnce(instance)) {
    why = LastError("no window class");
    return false;
  }
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD extended = 0;
  RECT place{0, 0, kScreenWidth, kScreenHeight};
  int opening = 0;  // the desktop window's whole scale
  if (settings_.rootWindow) {
    why = "cannot open the window: Windows has no root window to draw into (--root is X's)";
    return false;
  }
  if (settings_.windowId != 0) {
    parent_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(settings_.windowId));
    if (!IsWindow(parent_)) {
      why = "cannot open the window: there is no window " + std::to_string(settings_.windowId);
      return false;
    }
    style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    GetClientRect(parent_, &place);
  } else if (settings_.screensaver) {
    style = WS_POPUP | WS_VISIBLE;
    extended = WS_EX_TOPMOST;
    place = VirtualScreen();
  } else {
    RECT work{0, 0, kScreenWidth, kScreenHeight};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // In the monitor's own pixels: Windows stretches no window of a
    // program that says it knows each monitor's scaling (its manifest).
    opening = OpeningScale(work.right - work.left, work.bottom - work.top);
    RECT frame{0, 0, kScreenWidth * opening, kScreenHeight * opening};
    AdjustWindowRectEx(&frame, style, FALSE, extended);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
    int y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
    place = {x, y, x + width, y + height};
  }
  window_ = CreateWindowExW(extended, kClassName, kTitle, style, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, parent_, nullptr,
                            instance, nullptr);
  if (window_ == nullptr) {
    why = LastError("no window");
    return false;
  }
  posted_.store(window_, std::memory_order_release);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
  if (opening > 0) {
    SizeClientArea(window_, kScreenWidth * opening, kScreenHeight * opening);
  }
  if (parent_ == nullptr) {
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
  }
  if (settings_.fullscreen && parent_ == nullptr && !settings_.screensaver) {
    SetFullScreen(true);
  }
  FindMonitors();
  if (parent_ != nullptr) {
    SetTimer(window_, kFollowTimer, kFollowMilliseconds, nullptr);
  }
  UpdateWindow(window_);
  // A preview's host that went as it opened took the window with it
  // before the procedure above could hear of it: end as its WM_DESTROY
  // would have, or the run would go on with no window.
  if (parent_ != nullptr && !IsWindow(window_)) {
    AskToClose();
    PostQuitMessage(0);
  }
  return true;
}

void Win32Window::Run(WindowLink&) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK Win32Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || message == WM_NCDESTROY) {
    if (self != nullptr) {
      self->window_ = nullptr;  // the window's last message
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kStop && settings_.screensaver && parent_ == nullptr &&
      HandleAsScreensaver(message, wParam)) {
    return 0;
  }
  switch (message) {
    case kStop:
      DestroyWindow(window_);
      return 0;
    case kPicture:
      Refresh();
      return 0;
    case WM_TIMER:
      FollowParent();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      Paint(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // every pixel is painted, margins included
    case WM_SETCURSOR:
      if ((fullScreen_ || settings_.screensaver) && LOWORD(lParam) == HTCLIENT) {
        SetCursor(nullptr);  // full screen, the pointer would be in the way
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (parent_ == nullptr && !(wParam == VK_F4 && HeldModifiers().alt)) {
        HandleKeyDown(wParam, (lParam & (1 << 30)) != 0);
        return 0;  // F10 and Alt would otherwise enter the menu mode
      }
      break;
    case WM_CHAR: {
      PcKey key;
      if (parent_ == nullptr && KeyFromCharacter(static_cast<unsigned>(wParam), HeldModifiers(), key)) {
        Deliver(key);
      }
      return 0;
    }
    case WM_SYSCHAR:
      return 0;  // Alt+letter types nothing, and must not beep
    case WM_DPICHANGED:
      FollowScaling(reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DISPLAYCHANGE:
      // A monitor added, removed or resized: a screensaver covers them as
      // they are now, full screen its monitor.
      FollowScaling(nullptr);
      break;
    case WM_CLOSE:
      AskToClose();  // the frame loop ends the run and then the window
      return 0;
    case WM_DESTROY:
      // Also when the preview's host goes and takes its children with it.
      AskToClose();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// The user is back: a key, a click or a real move of the pointer ends the
// run, the key unread. A pointer that only trembles, or the move the
// window's own appearing makes, does not.
bool Win32Window::HandleAsScreensaver(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
      AskToClose();
      return true;
    case WM_MOUSEMOVE: {
      POINT now;
      GetCursorPos(&now);
      if (!pointerKnown_) {
        // Where the pointer rests, as the window's appearing reports it:
        // asked before, Wine may not know it yet.
        pointerStart_ = now;
        pointerKnown_ = true;
        return true;
      }
      if (std::abs(now.x - pointerStart_.x) > kPointerSlack ||
          std::abs(now.y - pointerStart_.y) > kPointerSlack) {
        AskToClose();
      }
      return true;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      return true;
    case WM_SYSCOMMAND:
      // Windows asking for the screensaver again, while it runs.
      return (wParam & 0xFFF0) == SC_SCREENSAVE;
    case WM_ACTIVATEAPP:
      // Another program took over the screen (a dialog, a call): the
      // screensaver gives way, as Windows' own do.
      if (wParam == FALSE) {
        AskToClose();
      }
      return false;
    default:
      return false;
  }
}

void Win32Window::HandleKeyDown(WPARAM virtualKey, bool repeat) {
  Win32Modifiers held = HeldModifiers();
  if (IsFullScreenChord(static_cast<unsigned>(virtualKey), held)) {
    if (!repeat) {
      SetFullScreen(!fullScreen_);
    }
    return;
  }
  PcKey key;
  if (ExtendedKeyFromVirtualKey(static_cast<unsigned>(virtualKey), held, key)) {
    Deliver(key);
  }
}

void Win32Window::Deliver(PcKey key) {
  link_.keys.Push(key);
  link_.asks.fetch_or(WindowLink::kKeys, std::memory_order_release);
}

void Win32Window::AskToClose() {
  if (!closeAsked_) {
    closeAsked_ = true;
    link_.asks.fetch_or(WindowLink::kClose, std::memory_order_release);
  }
}

void Win32Window::FollowParent() {
  if (!IsWindow(parent_)) {
    AskToClose();
    return;
  }
  RECT host;
  RECT own;
  GetClientRect(parent_, &host);
  GetClientRect(window_, &own);
  if (host.right != own.right || host.bottom != own.bottom) {
    MoveWindow(window_, 0, 0, host.right, host.bottom, TRUE);
  }
}

void Win32Window::Refresh() {
  if (!link_.pictureReady.load(std::memory_order_acquire)) {
    return;
  }
  RECT area;
  GetClientRect(window_, &area);
  bool changed = picture_.Take(link_.picture, area.right, area.bottom, monitors_);
  link_.pictureReady.store(false, std::memory_order_relaxed);
  link_.asks.fetch_or(WindowLink::kWantPicture, std::memory_order_release);
  // Nothing changed: nothing drawn, nothing asked of Windows.
  if (changed) {
    if (HDC dc = GetDC(window_)) {
      picture_.Send(dc, area.right, area.bottom, monitors_);
      ReleaseDC(window_, dc);
    }
  }
}

void Win32Window::Paint(HDC dc) {
  RECT area;
  GetClientRect(window_, &area);
  picture_.Repaint(dc, area.right, area.bottom, monitors_);
}

std::unique_ptr<WindowBackend> MakeWindowBackend(WindowLink& link, const DisplaySettings& settings) {
  // Windows stretches no window of ours at any scaling: the programs'
  // manifest says they know each monitor's (data/windows/particles.manifest.in).
  return std::make_unique<Win32Window>(link, settings);
}
