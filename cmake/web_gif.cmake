# The page's GIF worker: the engine, the headless display and the GIF
# stream, in a module of its own that the page runs in a Web Worker.
# giflib's writing calls come from src/platform/gif_worker/giflib, since
# Debian builds giflib for the native program only.
set(WEB_GIF_SOURCES
  src/entry/web_gif_main.cpp
  src/entry/gif_export.cpp
  src/platform/gif_worker/gif_writer.cpp
  src/platform/gif_worker/no_devices.cpp
  src/platform/output/gif_lzw.cpp
  src/platform/output/gif_frame_encoder.cpp
  src/platform/output/gif_stream.cpp
)
list(TRANSFORM WEB_GIF_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)

add_executable(particles_gif ${ENGINE_SOURCES} ${WEB_GIF_SOURCES})
target_include_directories(particles_gif PRIVATE
  ${PROJECT_SOURCE_DIR}/src/platform/gif_worker/giflib ${PROJECT_SOURCE_DIR}/src)
# Created by the worker script with the run's options as its arguments;
# main runs the whole replay at once, which a worker may.
particles_web_module(particles_gif particles-gif createParticlesGif worker 16777216)
