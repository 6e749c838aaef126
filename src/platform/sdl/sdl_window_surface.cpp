#include "platform/sdl/sdl_window_surface.h"

#include <algorithm>
#include <cctype>
#include <string>

bool WindowSurface::Start(SDL_Window* window) {
  // The window's own frame buffer (through shared memory on X), rather
  // than one SDL would put on a texture of a renderer of its own. SDL
  // makes its choice once, at this first asking; the hint goes with it,
  // so that nothing after (SDL's software renderer) inherits it.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  if (surface == nullptr) {
    return false;
  }
  // The scaler writes 0xAARRGGBB words.
  if (surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000 ||
      surface->format->Gmask != 0xFF00 || surface->format->Bmask != 0xFF) {
    SDL_SetError("the window's pixels are not 32-bit RGB");
    return false;
  }
  return true;
}

void WindowSurface::Take(const PictureIndices& picture) {
  // The changes are told for one picture at a time.
  lostChanges_ = lostChanges_ || changedFirst_ < changedEnd_;
  changes_.Take(picture, changedFirst_, changedEnd_);
}

void WindowSurface::Draw(SDL_Window* window, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);  // made anew after a resize
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    return;
  }
  if (surface != surface_ || surface->w != width_ || surface->h != height_) {
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    scaler_.Resize(PlacePicture(width_, height_, scale_));
    whole = true;
  }
  whole = whole || lostChanges_;
  if (!whole && changedFirst_ >= changedEnd_) {
    return;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    return;
  }
  const PictureRect& place = scaler_.Place();
  int pitch = surface->pitch / 4;
  auto* pixels = static_cast<uint32_t*>(surface->pixels);
  uint32_t* picture = pixels + static_cast<ptrdiff_t>(place.y) * pitch + place.x;
  if (whole) {
    SDL_FillRect(surface, nullptr, 0);
    scaler_.DrawRows(changes_.Last(), picture, pitch, 0, place.height);
  } else {
    int first = 0;
    int end = 0;
    scaler_.DrawnRows(changedFirst_, changedEnd_, first, end);
    scaler_.DrawChanged(changes_.Last(), picture + static_cast<ptrdiff_t>(first) * pitch, pitch, first,
                        end, changes_.Changed());
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  if (whole) {
    SDL_UpdateWindowSurface(window);
  } else {
    int first = 0;
    int end = 0;
    scaler_.DrawnRows(changedFirst_, changedEnd_, first, end);
    SDL_Rect rows{place.x, place.y + first, place.width, end - first};
    SDL_UpdateWindowSurfaceRects(window, &rows, 1);
  }
  changedFirst_ = changedEnd_ = 0;
  lostChanges_ = false;
}

bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
      std::string(info.name).find("opengl") == std::string::npos || SDL_GL_GetCurrentContext() == nullptr) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kRenderer = 0x1F01;  // GL_RENDERER
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kRenderer) : nullptr;
  if (name == nullptr) {
    return false;
  }
  std::string lower(reinterpret_cast<const char*>(name));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (lower.find(software) != std::string::npos) {
      return true;
    }
  }
  return false;
}
