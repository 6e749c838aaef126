#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/window_host/window_picture.h"
#include "platform/window_host/window_picture_changes.h"

struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_surface;

// The window drawn without OpenGL on Wayland: the program scales the
// picture itself into shared-memory buffers (wl_shm) that it attaches to
// the window's surface, and tells the compositor only the rows that
// changed. Two buffers take turns, as the compositor may read one while
// the next is drawn; each knows the picture it holds, so that only what
// differs from it is scaled again. The buffers are of the window's size
// in the output's own pixels (twice its size on an output of scale 2), so
// that each screen pixel is a whole block of the monitor's pixels, never
// stretched by the compositor.
//
// Everything goes through a queue of its own on the connection that SDL
// reads: SDL's events are not touched, nor this one's by SDL.
class WaylandSurface {
 public:
  explicit WaylandSurface(WindowScale scale);
  ~WaylandSurface();
  WaylandSurface(const WaylandSurface&) = delete;
  WaylandSurface& operator=(const WaylandSurface&) = delete;

  // Finds the compositor's wl_shm for drawing on `surface`; false with
  // `why` set.
  bool Start(wl_display* display, wl_surface* surface, std::string& why);

  // A new picture to show at the next Draw.
  void Take(const PictureIndices& picture);

  // Shows the picture at a buffer of `width` x `height` pixels: what
  // changed since the last one shown, or all of it when `whole`. Shows
  // nothing while the compositor holds both buffers.
  void Draw(int width, int height, bool whole);

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;   // attached, not yet released by the compositor
    bool fresh = true;   // never drawn: all of it is drawn
    PictureChanges held; // the picture it holds
  };
  static const struct wl_registry_listener kRegistryListener;
  static const struct wl_buffer_listener kBufferListener;

  bool MakeBuffers(int width, int height);
  void DropBuffers();
  Buffer* FreeBuffer();
  void DrawInto(Buffer& buffer, bool whole, int& first, int& end);

  WindowScale scale_;
  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  Buffer buffers_[2];
  void* mapping_ = nullptr;  // both buffers' memory
  size_t mappingSize_ = 0;
  int width_ = 0;
  int height_ = 0;
  PictureScaler scaler_;
  struct Picture {
    PictureIndices rows;
  };
  std::unique_ptr<Picture> latest_;  // the picture to show
  PictureChanges shown_;                    // the picture the compositor has
};
