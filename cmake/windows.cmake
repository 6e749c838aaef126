# The Windows build: particles.exe, the engine on the Windows platform layer
# (src/platform/windows/), with the headless display and the output files.
# Debian has no libpng or giflib for MinGW-w64: the PNG is written with
# zlib (libz-mingw-w64-dev) alone, the GIF with the giflib calls that the
# page's GIF worker has too (src/platform/gif_worker/), which write the
# bytes giflib writes.
set(ZLIB_USE_STATIC_LIBS ON)  # libz.a, not the DLL's import library
find_package(ZLIB REQUIRED)

# The services whose Windows form replaces the POSIX one.
list(REMOVE_ITEM ENGINE_SOURCES
  src/platform/console.cpp
  src/platform/signals.cpp
)
set(WINDOWS_DIR src/platform/windows)
list(APPEND ENGINE_SOURCES
  ${WINDOWS_DIR}/windows_console.cpp
  ${WINDOWS_DIR}/windows_paced_wait.cpp
  ${WINDOWS_DIR}/windows_signals.cpp
  ${WINDOWS_DIR}/windows_text.cpp
)
set(DEVICE_SOURCES
  src/platform/gif_worker/gif_writer.cpp
  src/platform/output/gif_frame_encoder.cpp
  src/platform/output/gif_lzw.cpp
  src/platform/output/gif_recorder.cpp
  src/platform/output/gif_stream.cpp
  src/platform/output/png_encode_zlib.cpp
  src/platform/output/png_file.cpp
  src/platform/output/progress.cpp
  src/platform/output/run_log.cpp
  src/platform/output/run_outputs.cpp
  src/platform/output/recording.cpp
  src/platform/output/screen_dump.cpp
  ${WINDOWS_DIR}/windows_open_file.cpp
  ${WINDOWS_DIR}/windows_output_file.cpp
  ${WINDOWS_DIR}/windows_output_target.cpp
  ${WINDOWS_DIR}/windows_progress_output.cpp
  ${WINDOWS_DIR}/windows_terminal_absent.cpp
)
# The window: the window host (src/platform/window_host/) with a native
# Win32 window drawn with GDI as its backend (src/platform/win32/), the
# same placing and shrinking as the X window's (window_picture.cpp), and
# only the changed pieces drawn again (window_picture_changes.cpp).
set(WINDOWS_WINDOW_SOURCES
  src/platform/window_host/monitors.cpp
  src/platform/window_host/window_display.cpp
  src/platform/window_host/window_link.cpp
  src/platform/window_host/window_picture.cpp
  src/platform/window_host/window_picture_changes.cpp
  src/platform/window_host/window_thread.cpp
  ${WINDOWS_DIR}/win32_console_attach.cpp
  src/platform/win32/win32_keys.cpp
  src/platform/win32/win32_monitors.cpp
  src/platform/win32/win32_picture.cpp
  src/platform/win32/win32_window.cpp
  src/platform/win32/win32_window_placement.cpp
)
list(APPEND DEVICE_SOURCES ${WINDOWS_WINDOW_SOURCES})

# The shipped programs without symbols: the run-times linked in bring
# their debugging sections, more than half of the file.
add_link_options($<$<CONFIG:Release,MinSizeRel>:-s>)

list(TRANSFORM ENGINE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
list(TRANSFORM DEVICE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)

add_library(particles_core STATIC ${ENGINE_SOURCES} ${DEVICE_SOURCES})
target_include_directories(particles_core PUBLIC ${PROJECT_SOURCE_DIR}/src
  PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/gif_worker/giflib)
# Unicode: every Windows call takes UTF-16 (the W forms).
target_compile_definitions(particles_core PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                 _WIN32_WINNT=0x0601)
target_link_libraries(particles_core PUBLIC ZLIB::ZLIB shell32 winmm gdi32 user32 advapi32)

# A GUI program (WIN32), so that no console window flashes up when it is
# started from Explorer; started from a console it writes there
# (win32_console_attach.h).
include(cmake/windows_resources.cmake)
add_executable(particles WIN32 src/entry/native_main.cpp src/entry/windows_main.cpp)
target_link_libraries(particles PRIVATE particles_core)
particles_resources(particles)
set_target_properties(particles PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The screensaver, particles.scr: the same engine and window, its own
# small entry for the arguments Windows gives, its settings dialog and
# the registry.
add_executable(particles_scr WIN32
  src/entry/windows_screensaver_main.cpp
  ${WINDOWS_DIR}/win32_registry.cpp
  ${WINDOWS_DIR}/win32_screensaver_args.cpp
  ${WINDOWS_DIR}/win32_settings_dialog.cpp
)
target_link_libraries(particles_scr PRIVATE particles_core advapi32)
particles_resources(particles_scr PARTICLES_SCREENSAVER)
target_link_options(particles_scr PRIVATE -municode)
set_target_properties(particles_scr PROPERTIES
  OUTPUT_NAME particles SUFFIX .scr RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# A helper of the tests under Wine (tests/windows/preview_host.cpp): a
# window of its own to host the screensaver's preview.
add_executable(preview_host tests/windows/preview_host.cpp)
target_link_libraries(preview_host PRIVATE particles_core)
set_target_properties(preview_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

include(cmake/windows_installer.cmake)
include(tests/windows/wine_tests.cmake)
