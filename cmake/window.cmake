# The desktop window display: SDL2, with its own thread for drawing.
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
list(APPEND DEVICE_SOURCES
  src/platform/window_keys.cpp
  src/platform/window_picture.cpp
  src/platform/window_session.cpp
  src/platform/window_thread.cpp
  src/platform/window_x11.cpp
)
list(APPEND DEVICE_LIBRARIES PkgConfig::SDL2 Threads::Threads ${CMAKE_DL_LIBS})
