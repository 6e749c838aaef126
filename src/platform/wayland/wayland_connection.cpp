/*
 * Looks at a Wayland connection that SDL owns without disturbing SDL's own event handling, by
 * putting a registry on a separate queue.
 */
#include "platform/wayland/wayland_connection.h"

#include <wayland-client.h>

#include <cstring>

bool WaylandConnectionLost(wl_display* display) {
  return display != nullptr && wl_display_get_error(display) != 0;
}

wl_registry* RegistryOnQueue(wl_display* display, wl_event_queue* queue) {
  if (queue == nullptr) {
    return nullptr;
  }
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (wrapper == nullptr) {
    return nullptr;
  }
  // The queue is set on a wrapper, not on the shared display. The registry inherits it at birth,
  // so none of its events can reach the default queue first.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  return registry;
}

bool WaylandTakesGpuBuffers(wl_display* display) {
  if (display == nullptr) {
    return true;
  }
  // The globals, on a queue of this look's own, so that SDL's are not
  // touched.
  wl_event_queue* queue = wl_display_create_queue(display);
  wl_registry* registry = RegistryOnQueue(display, queue);
  if (registry == nullptr) {
    if (queue != nullptr) {
      wl_event_queue_destroy(queue);
    }
    return true;  // cannot tell: OpenGL is tried, and its renderer looked at
  }
  bool gpu = false;
  static const wl_registry_listener listener = {
      .global =
          [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, "zwp_linux_dmabuf_v1") == 0 || std::strcmp(interface, "wl_drm") == 0) {
              *static_cast<bool*>(data) = true;
            }
          },
      .global_remove = [](void*, wl_registry*, uint32_t) {},
  };
  wl_registry_add_listener(registry, &listener, &gpu);
  // The compositor announces its present globals before it answers the roundtrip, so gpu is
  // settled when this returns.
  bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
  // The registry goes before the queue it is attached to.
  wl_registry_destroy(registry);
  wl_event_queue_destroy(queue);
  // A failed roundtrip proves nothing, so it counts as yes, like the missing registry above.
  return gpu || !answered;
}
