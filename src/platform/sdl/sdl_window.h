#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/sdl/sdl_monitors.h"
#include "platform/sdl/sdl_window_surface.h"
#include "platform/sdl/sdl_window_system.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"

// A window of the program's own through SDL, on the window's thread only:
// the window, and its renderer and the streaming texture the picture is
// expanded into, or where OpenGL is rendered in software the window's own
// surface. What SDL leaves to the windowing system under it is `system`'s.
class SdlWindow final : public RefreshedWindowBackend {
 public:
  SdlWindow(WindowLink& link, const DisplaySettings& settings, std::unique_ptr<SdlWindowSystem> system)
      : link_(link), settings_(settings), system_(std::move(system)) {}

  // Starts SDL's video and opens the window; false with `why` set.
  bool Open(std::string& why) override;

  // Closes the window and stops SDL. Never after the connection is lost.
  void Close() override;

  // A window event, key or text: keys go to the link, the window's own
  // chord and redraws are handled here.
  void Handle(const SDL_Event& event);

  // Once a refresh: shows the picture the loop left, if there is a new
  // one or the window needs drawing again, and asks for the next.
  void Refresh() override;

  // Takes the window's events as they come, waiting for the first at most
  // `milliseconds`.
  void WaitForEvents(int milliseconds) override;

  // The time between two refreshes of the window's monitor.
  uint64_t RefreshNanoseconds() const override { return refreshNanoseconds_; }

  // The connection or the window went away; nothing more may go to SDL.
  bool Lost() const override { return system_->ConnectionLost() || system_->WindowFailed(); }
  const char* LostReason() const override { return system_->LostReason(); }
  bool ConnectionLost() const override { return system_->ConnectionLost(); }
  void ReleaseAfterLoss() override { system_->ReleaseAfterLoss(); }
  std::string Peer() const override { return system_->Peer(); }

 private:
  bool Fail(std::string& why, const char* what);
  bool OpenDrawing(std::string& why);
  void HandleKeyPress(const SDL_KeyboardEvent& press);
  void HandleAsScreensaver(const SDL_Event& event);
  void SetFullScreen(bool full);
  void Cover(bool cover, const PicturePlace& screen);
  MonitorAreas WindowMonitors() const;
  void FollowMonitors();
  void Deliver(PcKey key);
  void ToggleFullScreen();
  void Draw();

  WindowLink& link_;
  DisplaySettings settings_;
  std::unique_ptr<SdlWindowSystem> system_;
  SdlMonitors monitors_{*system_};
  bool spanning_ = false;  // a screensaver covering every monitor
  bool covering_ = false;  // the window covers a monitor or the screen itself
  bool fullScreen_ = false;
  bool maximizedBefore_ = false;  // the window was maximised when it went full screen
  SDL_Rect windowed_{0, 0, 0, 0};  // where the window was before it covered the screen
  int pointerStartX_ = 0;  // where the pointer was when the window opened
  int pointerStartY_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<SoftwareSurface> surface_;  // drawing without a renderer
  bool videoStarted_ = false;
  bool needsDrawing_ = true;
  uint64_t refreshNanoseconds_ = 0;
};
