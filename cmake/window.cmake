# The window: the host (src/platform/window_host/) and its backends on
# Linux, SDL2's window (src/platform/sdl/) and, for a window handed over,
# plain Xlib and MIT-SHM (src/platform/x11/), which also watches the X
# connection under SDL's window, as src/platform/wayland/ does the Wayland
# one and draws there without OpenGL; window_backend_choice.cpp puts them
# together.
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext xinerama xrandr)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
list(APPEND DEVICE_SOURCES
  src/platform/window_backend_choice.cpp
  src/platform/window_host/refreshed_window_backend.cpp
  src/platform/window_host/window_display.cpp
  src/platform/window_host/monitors.cpp
  src/platform/window_host/window_link.cpp
  src/platform/window_host/window_picture.cpp
  src/platform/window_host/window_picture_changes.cpp
  src/platform/window_host/window_thread.cpp
  src/platform/sdl/sdl_keys.cpp
  src/platform/sdl/sdl_monitors.cpp
  src/platform/sdl/sdl_window.cpp
  src/platform/sdl/sdl_window_full_screen.cpp
  src/platform/sdl/sdl_window_surface.cpp
  src/platform/wayland/sdl_wayland_window.cpp
  src/platform/wayland/wayland_connection.cpp
  src/platform/wayland/wayland_surface.cpp
  src/platform/wayland/xkb_call_guards.cpp
  src/platform/x11/given_window_backend.cpp
  src/platform/x11/window_icon.cpp
  src/platform/x11/x_connection.cpp
  src/platform/x11/x_key_gate.cpp
  src/platform/x11/x_monitors.cpp
  src/platform/x11/xlib_given_window.cpp
  src/platform/x11/visual_pixels.cpp
)
list(APPEND DEVICE_LIBRARIES PkgConfig::SDL2 PkgConfig::X11 PkgConfig::WAYLAND
  PkgConfig::XKBCOMMON Threads::Threads ${CMAKE_DL_LIBS})
