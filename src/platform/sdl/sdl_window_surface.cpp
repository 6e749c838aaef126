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

void WindowSurface::Place(const MonitorAreas& monitors) {
  placedFor_ = monitors;
  MonitorAreas areas = monitors.empty() ? MonitorAreas{{0, 0, width_, height_}} : monitors;
  scalers_.clear();
  for (const PicturePlace& place : PlaceOnMonitors(areas, scale_)) {
    scalers_.emplace_back().Resize(place);
  }
}

void WindowSurface::Draw(SDL_Window* window, bool whole, const MonitorAreas& monitors) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);  // made anew after a resize
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    return;
  }
  if (surface != surface_ || surface->w != width_ || surface->h != height_ || monitors != placedFor_) {
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    Place(monitors);
    whole = true;
  }
  whole = whole || lostChanges_;
  if (!whole && changedFirst_ >= changedEnd_) {
    return;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    return;
  }
  if (whole) {
    DrawWhole(window, surface);
  } else {
    DrawChanges(window, surface);
  }
  changedFirst_ = changedEnd_ = 0;
  lostChanges_ = false;
}

void WindowSurface::DrawWhole(SDL_Window* window, SDL_Surface* surface) {
  SDL_FillRect(surface, nullptr, 0);
  int pitch = surface->pitch / 4;
  auto* pixels = static_cast<uint32_t*>(surface->pixels);
  for (const PictureScaler& scaler : scalers_) {
    const PicturePlace& place = scaler.Place();
    uint32_t* picture = pixels + static_cast<ptrdiff_t>(place.y) * pitch + place.x;
    scaler.DrawRows(changes_.Last(), picture, pitch, 0, place.height);
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  SDL_UpdateWindowSurface(window);
}

// Only the changed parts of rows are scaled; the rows they span on each
// monitor are sent, in one request.
void WindowSurface::DrawChanges(SDL_Window* window, SDL_Surface* surface) {
  int pitch = surface->pitch / 4;
  auto* pixels = static_cast<uint32_t*>(surface->pixels);
  std::vector<SDL_Rect> rows;
  rows.reserve(scalers_.size());
  for (const PictureScaler& scaler : scalers_) {
    const PicturePlace& place = scaler.Place();
    int first = 0;
    int end = 0;
    scaler.DrawnRows(changedFirst_, changedEnd_, first, end);
    uint32_t* picture = pixels + static_cast<ptrdiff_t>(place.y + first) * pitch + place.x;
    scaler.DrawChanged(changes_.Last(), picture, pitch, first, end, changes_.Changed());
    rows.push_back({place.x, place.y + first, place.width, end - first});
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  SDL_UpdateWindowSurfaceRects(window, rows.data(), static_cast<int>(rows.size()));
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
