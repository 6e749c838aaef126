# Recording: a run as an animated GIF (giflib), its progress bar, and the
# saved run that replays it. Debian: libgif-dev.
find_package(GIF REQUIRED)
list(APPEND DEVICE_SOURCES
  src/platform/output/gif_lzw.cpp
  src/platform/output/gif_frame_encoder.cpp
  src/platform/output/gif_stream.cpp
  src/platform/output/gif_recorder.cpp
  src/platform/output/progress.cpp
  src/platform/output/progress_output.cpp
  src/platform/output/run_log.cpp
  src/platform/output/run_outputs.cpp
  src/platform/output/recording.cpp
  src/platform/output/screen_dump.cpp
)
list(APPEND DEVICE_LIBRARIES GIF::GIF)
