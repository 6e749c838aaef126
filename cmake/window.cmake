# The desktop window display: SDL2, with its own thread for drawing.
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# A window handed over (xscreensaver's) is drawn on with plain Xlib.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
list(APPEND DEVICE_SOURCES
  src/platform/window/given_session.cpp
  src/platform/window/given_window.cpp
  src/platform/window/keys.cpp
  src/platform/window/picture.cpp
  src/platform/window/session.cpp
  src/platform/window/thread.cpp
  src/platform/window/x11.cpp
)
list(APPEND DEVICE_LIBRARIES PkgConfig::SDL2 PkgConfig::X11 Threads::Threads ${CMAKE_DL_LIBS})
