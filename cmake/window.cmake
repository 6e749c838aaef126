# The desktop window display: SDL2, with its own thread for drawing.
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
list(APPEND DEVICE_SOURCES
  src/platform/window/keys.cpp
  src/platform/window/picture.cpp
  src/platform/window/session.cpp
  src/platform/window/thread.cpp
  src/platform/window/x11.cpp
)
list(APPEND DEVICE_LIBRARIES PkgConfig::SDL2 Threads::Threads ${CMAKE_DL_LIBS})
