#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/window/window_backend.h"
#include "platform/window/sdl_window_surface.h"
#include "platform/window/window_link.h"

// The SDL side of the window, on the window's thread only: the window,
// and its renderer and the streaming texture the picture is expanded
// into, or where OpenGL is rendered in software the window's own surface.
class SdlWindow final : public WindowBackend {
 public:
  SdlWindow(WindowLink& link, const DisplaySettings& settings)
      : link_(link), settings_(settings) {}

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
  bool Lost() const override;
  const char* LostReason() const override;

 private:
  bool Fail(std::string& why, const char* what);
  bool OpenDrawing(std::string& why);
  void HandleKeyPress(const SDL_KeyboardEvent& press);
  void HandleAsScreensaver(const SDL_Event& event);
  void SetFullScreen(bool full);
  void CoverScreen(bool cover);
  void Deliver(PcKey key);
  void ToggleFullScreen();
  void Draw();

  WindowLink& link_;
  DisplaySettings settings_;
  bool fullScreen_ = false;
  bool maximizedBefore_ = false;  // the window was maximised when it went full screen
  SDL_Rect windowed_{0, 0, 0, 0};  // where the window was before it covered the screen
  int pointerStartX_ = 0;  // where the pointer was when the window opened
  int pointerStartY_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<SoftwareSurface> surface_;  // drawing without a renderer
  struct wl_display* wayland_ = nullptr;      // the connection, on Wayland
  bool videoStarted_ = false;
  bool needsDrawing_ = true;
  uint64_t refreshNanoseconds_ = 0;
};
