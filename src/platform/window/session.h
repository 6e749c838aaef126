#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/window/link.h"

// The SDL side of the window, on the window's thread only: the window,
// its renderer and the streaming texture the picture is expanded into.
class WindowSession {
 public:
  explicit WindowSession(WindowLink& link) : link_(link) {}

  // Starts SDL's video and opens the window; false with `why` set.
  bool Open(std::string& why);

  // Closes the window and stops SDL. Never after the connection is lost.
  void Close();

  // A window event, key or text: keys go to the link, the window's own
  // chord and redraws are handled here.
  void Handle(const SDL_Event& event);

  // Once a refresh: shows the picture the loop left, if there is a new
  // one or the window needs drawing again, and asks for the next.
  void Refresh();

  // The time between two refreshes of the window's monitor.
  uint64_t RefreshNanoseconds() const { return refreshNanoseconds_; }

 private:
  bool Fail(std::string& why, const char* what);
  void HandleKeyPress(const SDL_KeyboardEvent& press);
  void Deliver(PcKey key);
  void ToggleFullScreen();
  void Draw();

  WindowLink& link_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool videoStarted_ = false;
  bool needsDrawing_ = true;
  uint64_t refreshNanoseconds_ = 0;
};
