/*
 * Shows the latest picture on a Wayland surface through two shared-memory buffers, so that one can
 * be drawn while the compositor still holds the other. Take only stores the picture; Draw finds a
 * free buffer, brings it up to date, marks what changed and commits it. Two comparisons run side
 * by side: shown_ follows what the compositor was last given, and each buffer's held follows what
 * that buffer contains. Start must succeed before the first Draw, as it provides the queue and the
 * wl_shm that the buffers need.
 */
#include "platform/wayland/wayland_surface.h"

#include "platform/wayland/wayland_connection.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBytesPerPixel = 4;  // the scaler's 0xAARRGGBB words, as XRGB8888
constexpr uint32_t kDamageBufferSince = 4;  // wl_surface.damage_buffer

}  // namespace

const wl_registry_listener WaylandSurface::kRegistryListener = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
          auto* self = static_cast<WaylandSurface*>(data);
          // Only the first wl_shm announced is bound; a later one would overwrite the pointer that
          // the destructor frees.
          if (self->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
          }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// Runs only when queue_ is dispatched, so a buffer becomes free at the start of a Draw and not in
// the middle of one.
const wl_buffer_listener WaylandSurface::kBufferListener = {
    .release = [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; },
};

WaylandSurface::WaylandSurface(WindowScale scale)
    : scale_(scale), latest_(std::make_unique<Picture>()) {}

WaylandSurface::~WaylandSurface() {
  DropBuffers();
  if (shm_ != nullptr) {
    wl_shm_destroy(shm_);
  }
  if (registry_ != nullptr) {
    wl_registry_destroy(registry_);
  }
  // Last, after the proxies attached to it are gone.
  if (queue_ != nullptr) {
    wl_event_queue_destroy(queue_);
  }
}

bool WaylandSurface::Start(wl_display* display, wl_surface* surface, std::string& why) {
  display_ = display;
  surface_ = surface;
  queue_ = wl_display_create_queue(display);
  registry_ = RegistryOnQueue(display, queue_);
  if (registry_ == nullptr) {
    why = "no Wayland event queue";
    return false;
  }
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  if (wl_display_roundtrip_queue(display, queue_) < 0 || shm_ == nullptr) {
    why = "the compositor offers no shared memory (wl_shm)";
    return false;
  }
  return true;
}

void WaylandSurface::Take(const PictureIndices& picture) {
  // The parameter is a reference, so sizeof gives the size of the whole picture and not that of a
  // pointer.
  std::memcpy(latest_->rows, picture, sizeof picture);
}

bool WaylandSurface::MakeBuffers(int width, int height) {
  // This also sets the size to 0, so that after a failure below the next Draw finds a mismatch and
  // tries again.
  DropBuffers();
  size_t stride = static_cast<size_t>(width) * kBytesPerPixel;
  size_t size = stride * static_cast<size_t>(height);
  int fd = memfd_create("particles-picture", MFD_CLOEXEC);
  // One file holds both buffers. At 640 by 480 the stride is 2560 bytes and a buffer 1228800, so
  // the file has 2457600 bytes and the second buffer starts at 1228800.
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(2 * size)) != 0) {
    if (fd >= 0) {
      close(fd);
    }
    return false;
  }
  void* mapping = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(2 * size));
  close(fd);  // the pool holds it
  mapping_ = mapping;
  mappingSize_ = 2 * size;
  for (size_t i = 0; i < std::size(buffers_); ++i) {
    Buffer& buffer = buffers_[i];
    buffer.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * size), width, height,
                                              static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    // The buffer inherits queue_ through the pool and wl_shm, so its release arrives there and not
    // among SDL's events.
    wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
    buffer.pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mapping) + i * size);
    buffer.busy = false;
    buffer.fresh = true;  // all black, as a new mapping is
  }
  // The buffers keep the pool's memory alive by themselves.
  wl_shm_pool_destroy(pool);
  width_ = width;
  height_ = height;
  scaler_.Resize(PlacePicture(width, height, scale_));
  return true;
}

// The compositor keeps what it has of a buffer destroyed while it holds
// it; the memory is never written again.
void WaylandSurface::DropBuffers() {
  for (Buffer& buffer : buffers_) {
    if (buffer.buffer != nullptr) {
      wl_buffer_destroy(buffer.buffer);
    }
    buffer.buffer = nullptr;
    buffer.pixels = nullptr;
  }
  if (mapping_ != nullptr) {
    munmap(mapping_, mappingSize_);
  }
  mapping_ = nullptr;
  width_ = height_ = 0;
}

WaylandSurface::Buffer* WaylandSurface::FreeBuffer() {
  for (Buffer& buffer : buffers_) {
    if (buffer.buffer != nullptr && !buffer.busy) {
      return &buffer;
    }
  }
  return nullptr;
}

void WaylandSurface::Draw(int width, int height, bool whole) {
  // Runs the handlers of events already read from the connection, without waiting for more.
  wl_display_dispatch_queue_pending(display_, queue_);  // the buffers released
  if (width <= 0 || height <= 0) {
    return;
  }
  if ((width != width_ || height != height_) && !MakeBuffers(width, height)) {
    return;
  }
  Buffer* buffer = FreeBuffer();
  if (buffer == nullptr) {
    // Leaving before shown_.Take keeps the differences for the draw that does happen.
    return;  // drawn at a later refresh, from what that buffer holds
  }
  int first = 0;
  int end = 0;
  shown_.Take(latest_->rows, first, end);
  // A fresh buffer needs all of it: its held may still describe the pixels of a buffer dropped at
  // a resize.
  bool all = whole || buffer->fresh;
  int drawnFirst = 0;
  int drawnEnd = 0;
  // A buffer can lag more than one picture behind, so the rows redrawn here may be more than those
  // that differ on the screen.
  DrawInto(*buffer, all, drawnFirst, drawnEnd);
  if (!all && first >= end && drawnFirst >= drawnEnd) {
    return;  // nothing new to show
  }
  const PicturePlace& place = scaler_.Place();
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) < kDamageBufferSince) {
    // The older request counts in surface units, which need not match buffer pixels, so the whole
    // surface is marked.
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  } else if (all) {
    wl_surface_damage_buffer(surface_, 0, 0, width_, height_);
  } else {
    // What differs from the picture the compositor had.
    int rowsFirst = 0;
    int rowsEnd = 0;
    scaler_.DrawnRows(first, end, rowsFirst, rowsEnd);
    if (rowsFirst < rowsEnd) {
      // The rows count from the picture's top, not the buffer's: with place.y at 40, rows 10 to 20
      // are marked from 50 with height 10.
      wl_surface_damage_buffer(surface_, place.x, place.y + rowsFirst, place.width, rowsEnd - rowsFirst);
    }
  }
  wl_surface_commit(surface_);
  // From here the compositor may read the pixels at any time, so they are left alone until its
  // release.
  buffer->busy = true;
  wl_display_flush(display_);
}

// Brings the buffer from the picture it holds to the latest: the changed
// pieces, or all of it. Gives the drawn rows it changed.
void WaylandSurface::DrawInto(Buffer& buffer, bool whole, int& first, int& end) {
  int screenFirst = 0;
  int screenEnd = 0;
  // Taken for a whole drawing too, so that held matches the pixels afterwards and the next
  // comparison starts from them.
  buffer.held.Take(latest_->rows, screenFirst, screenEnd);
  const PicturePlace& place = scaler_.Place();
  // An offset in pixels, not bytes: in a buffer 800 wide, a picture placed at x 80, y 60 starts at
  // 60 * 800 + 80 = 48080.
  uint32_t* picture = buffer.pixels + static_cast<ptrdiff_t>(place.y) * width_ + place.x;
  if (whole) {
    scaler_.DrawRows(latest_->rows, picture, width_, 0, place.height);
    buffer.fresh = false;
    first = 0;
    end = place.height;
    return;
  }
  scaler_.DrawnRows(screenFirst, screenEnd, first, end);
  // The target pointer is moved down to the row first, whereas first and end still count from the
  // picture's top.
  scaler_.DrawChanged(latest_->rows, picture + static_cast<ptrdiff_t>(first) * width_, width_, first, end,
                      buffer.held.Changed());
}
