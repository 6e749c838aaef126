# Recording: a run as an animated GIF (giflib), its progress bar, and the
# saved run that replays it. Debian: libgif-dev.
find_package(GIF REQUIRED)
list(APPEND DEVICE_SOURCES
  src/platform/gif_lzw.cpp
  src/platform/gif_frame_encoder.cpp
  src/platform/gif_recorder.cpp
  src/platform/progress.cpp
  src/platform/run_log.cpp
  src/platform/run_outputs.cpp
)
list(APPEND DEVICE_LIBRARIES GIF::GIF)
