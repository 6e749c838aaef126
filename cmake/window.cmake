# The desktop window display: SDL2, with its own thread for drawing.
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# A window handed over (xscreensaver's) is drawn on with plain Xlib and MIT-SHM.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext)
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
)
list(APPEND DEVICE_LIBRARIES PkgConfig::SDL2 PkgConfig::X11 Threads::Threads ${CMAKE_DL_LIBS})
