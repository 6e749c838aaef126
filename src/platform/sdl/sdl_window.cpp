#include "platform/sdl/sdl_window.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_keys.h"
#include "platform/window_host/window_picture.h"

namespace {

constexpr char kTitle[] = "particles";
constexpr int kDefaultRefreshHz = 60;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The session the window is asked of, for messages.
std::string SessionName() {
  if (Set("SDL_VIDEODRIVER")) {
    return std::string("the ") + std::getenv("SDL_VIDEODRIVER") + " video driver";
  }
  return Set("DISPLAY") ? std::string("X display ") + std::getenv("DISPLAY")
                        : std::string("Wayland display ") + std::getenv("WAYLAND_DISPLAY");
}

// Only a desktop window, on the sessions that are there: never the
// console's framebuffer, which SDL would take over next. SDL_VIDEODRIVER
// in the environment still wins. False when there is no session at all.
bool ChooseVideoDrivers() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program has its own
  // Presenting never waits for the monitor's refresh, whatever the
  // environment says; the window's thread keeps its own time.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, "0", SDL_HINT_OVERRIDE);
  if (Set("SDL_VIDEODRIVER")) {
    return true;
  }
  if (!GraphicalSessionPresent()) {
    return false;
  }
  bool x11 = Set("DISPLAY");
  bool wayland = Set("WAYLAND_DISPLAY");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
  return true;
}

int RefreshHz(SDL_Window* window) {
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &mode) != 0 ||
      mode.refresh_rate <= 0) {
    return kDefaultRefreshHz;
  }
  return std::clamp(mode.refresh_rate, 30, 240);
}

// A sanitizer build reports, at exit, the few blocks that the GL driver
// (and Mesa's EGL, which SDL loads on Wayland) keeps for good. By then the driver is unloaded and its blocks would be
// nobody's; kept loaded, they are the driver's, and its leaks are
// suppressed by name.
void KeepGraphicsDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name != nullptr && (std::strstr(info->dlpi_name, "/dri/") != nullptr ||
                                           std::strstr(info->dlpi_name, "/libEGL_mesa.so") != nullptr)) {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

}  // namespace

bool SdlWindow::Fail(std::string& why, const char* what) {
  system_->EndOpeningGuard();
  why = std::string("cannot open the window: ") + what + ": " + SDL_GetError();
  return false;
}

bool SdlWindow::Open(std::string& why) {
  if (!ChooseVideoDrivers()) {
    why = std::string("cannot open the window: ") + kNoGraphicalSession;
    return false;
  }
  system_->Watch();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    why = "cannot open the window on " + SessionName() + ": " + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  if (settings_.screensaver) {
    // SDL keeps the session awake by default (an idle inhibitor on
    // Wayland); a screensaver is what the idle time started, and the
    // session's later timers (the lock, the monitor's power) must run on.
    SDL_EnableScreenSaver();
  }
  SDL_Rect desktop{0, 0, kScreenWidth, kScreenHeight};
  SDL_GetDisplayUsableBounds(0, &desktop);
  int scale = OpeningScale(desktop.w, desktop.h);
  // Hidden until the renderer is made: an OpenGL renderer destroys the
  // window and makes a new one, and a window shown in between would flash
  // on the desktop and could be taken for ours by a window manager or a
  // tool that looks for it.
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    return Fail(why, "no window");
  }
  system_->GuardOpening(window_);
  if (!OpenDrawing(why)) {
    return false;
  }
  SDL_StartTextInput();
  refreshNanoseconds_ = 1000000000u / RefreshHz(window_);
  // Set on the window as it is now: an OpenGL renderer makes it anew.
  system_->SetIcon(window_);
  SDL_ShowWindow(window_);
  // Full screen only once the window is there with its first picture,
  // as Alt+Enter does. A Wayland window appears with its first picture,
  // and a compositor that places a window by its own rules as it appears
  // (sway floating it by a for_window rule) may take that picture's size
  // for the full screen asked before it, and keep the window that small
  // on the black output.
  Draw();
  monitors_.Find(window_);
  if (settings_.fullscreen || settings_.screensaver) {
    SetFullScreen(true);  // drawn again at the next refresh
  }
  SDL_GetGlobalMouseState(&pointerStartX_, &pointerStartY_);
  system_->EndOpeningGuard();
  system_->Opened(window_);
  KeepGraphicsDriversLoaded();  // also those SDL loads without a renderer (EGL on Wayland)
  return true;
}

// OpenGL where a GPU renders it; where Mesa renders it in software
// (no direct rendering on the X server, a compositor that takes no GPU's
// buffers, or the driver's name says so) the window's own surface, or on
// Wayland shared-memory buffers, unless the command line chose.
bool SdlWindow::OpenDrawing(std::string& why) {
  WindowRenderer choice = settings_.renderer;
  bool software = choice == WindowRenderer::Software ||
                  (choice == WindowRenderer::Auto && !system_->RendersDirectly(window_));
  if (!software) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    KeepGraphicsDriversLoaded();
    software = choice == WindowRenderer::Auto && (renderer_ == nullptr || RendersInSoftware(renderer_));
    if (software && renderer_ != nullptr) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (software) {
    surface_ = system_->OwnSurface(window_, settings_.scale);
    if (surface_ == nullptr) {
      surface_ = std::make_unique<WindowSurface>(settings_.scale);
    }
    if (surface_->Start(window_)) {
      surface_->Take(link_.picture);  // black until the first picture comes
      return true;
    }
    surface_.reset();
  }
  if (renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) {
    return Fail(why, "no renderer");
  }
  SDL_RenderSetVSync(renderer_, 0);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (texture_ == nullptr) {
    return Fail(why, "no texture");
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // A freshly opened screen is black until the first picture comes.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    ExpandPicture(link_.picture, pixels, pitch);
    SDL_UnlockTexture(texture_);
  }
  return true;
}

void SdlWindow::WaitForEvents(int milliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, milliseconds) == 1) {
    do {
      Handle(event);
    } while (!Lost() && SDL_PollEvent(&event) == 1);
    system_->EventsDrained();
  }
}

void SdlWindow::Close() {
  system_->Closing();
  surface_.reset();
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
  }
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (videoStarted_) {
    SDL_Quit();
    videoStarted_ = false;
  }
  system_->Closed();
}

void SdlWindow::Handle(const SDL_Event& event) {
  if (event.type == SDL_DISPLAYEVENT) {
    FollowMonitors();  // a window and a screensaver alike
    return;
  }
  if (settings_.screensaver) {
    HandleAsScreensaver(event);
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      system_->KeyPressTaken();
      HandleKeyPress(event.key);
      break;
    case SDL_TEXTINPUT: {
      PcKey keys[SDL_TEXTINPUTEVENT_TEXT_SIZE];
      size_t count = KeysFromText(event.text.text, keys, std::size(keys));
      std::for_each(keys, keys + count, [this](PcKey key) { Deliver(key); });
      break;
    }
    case SDL_QUIT:
      // Also SDL's word for a lost Wayland connection, which is no close.
      if (!Lost()) {
        link_.asks.fetch_or(WindowLink::kClose, std::memory_order_release);
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        link_.asks.fetch_or(WindowLink::kClose, std::memory_order_release);
      } else {
        needsDrawing_ = true;  // exposed, resized, shown again...
      }
      break;
    default:
      break;
  }
}

// The user is back: a key, a click or a real move of the pointer ends the
// run, the key unread. A pointer that only trembles, or the motion the
// window's own appearing makes, does not.
void SdlWindow::HandleAsScreensaver(const SDL_Event& event) {
  bool wakes = event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
               event.type == SDL_MOUSEWHEEL || event.type == SDL_QUIT ||
               (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
  if (event.type == SDL_MOUSEMOTION) {
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    wakes = std::abs(x - pointerStartX_) > kPointerSlack || std::abs(y - pointerStartY_) > kPointerSlack;
  }
  if (event.type == SDL_WINDOWEVENT) {
    needsDrawing_ = true;
  }
  if (wakes) {
    link_.asks.fetch_or(WindowLink::kClose, std::memory_order_release);
  }
}

void SdlWindow::HandleKeyPress(const SDL_KeyboardEvent& press) {
  if (IsFullScreenChord(press.keysym)) {
    if (press.repeat == 0) {
      ToggleFullScreen();
    }
    return;
  }
  PcKey key;
  if (KeyFromPress(press.keysym, key)) {
    Deliver(key);
  }
}

void SdlWindow::Deliver(PcKey key) {
  link_.keys.Push(key);
  link_.asks.fetch_or(WindowLink::kKeys, std::memory_order_release);
}

void SdlWindow::Refresh() {
  bool fresh = link_.pictureReady.load(std::memory_order_acquire);
  if (fresh && surface_ != nullptr) {
    surface_->Take(link_.picture);
  } else if (fresh) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      ExpandPicture(link_.picture, pixels, pitch);
      SDL_UnlockTexture(texture_);
    }
    needsDrawing_ = true;
  }
  if (fresh) {
    link_.pictureReady.store(false, std::memory_order_relaxed);
    link_.asks.fetch_or(WindowLink::kWantPicture, std::memory_order_release);
  }
  if (needsDrawing_ || (fresh && surface_ != nullptr)) {
    Draw();
  }
}

void SdlWindow::Draw() {
  MonitorAreas monitors = WindowMonitors();
  if (surface_ != nullptr) {
    surface_->Draw(window_, needsDrawing_, monitors);
    needsDrawing_ = false;
    return;
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (monitors.empty()) {
    monitors.push_back({0, 0, width, height});
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_);
  for (const PicturePlace& place : PlaceOnMonitors(monitors, settings_.scale)) {
    SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
  needsDrawing_ = false;
}
