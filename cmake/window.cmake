# The desktop window display: SDL2, with its own thread for drawing.
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# A window handed over (xscreensaver's) is drawn on with plain Xlib and MIT-SHM.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext)
# On Wayland the picture goes to the compositor through wl_shm, beside SDL;
# and SDL's calls into libxkbcommon are guarded.
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
list(APPEND DEVICE_SOURCES
  src/platform/window/given_window_backend.cpp
  src/platform/window/window_icon.cpp
  src/platform/window/window_link.cpp
  src/platform/window/window_picture_changes.cpp
  src/platform/window/sdl_keys.cpp
  src/platform/window/sdl_window.cpp
  src/platform/window/sdl_window_surface.cpp
  src/platform/window/window_picture.cpp
  src/platform/window/window_thread.cpp
  src/platform/window/x_connection.cpp
  src/platform/window/xlib_given_window.cpp
  src/platform/window/sdl_wayland_surface.cpp
  src/platform/window/sdl_wayland_window.cpp
  src/platform/wayland/wayland_connection.cpp
  src/platform/wayland/wayland_surface.cpp
  src/platform/wayland/xkb_call_guards.cpp
)
list(APPEND DEVICE_LIBRARIES PkgConfig::SDL2 PkgConfig::X11 PkgConfig::WAYLAND
  PkgConfig::XKBCOMMON Threads::Threads ${CMAKE_DL_LIBS})
