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
target_compile_options(particles_gif PRIVATE -mnontrapping-fptoint -mbulk-memory)
set_target_properties(particles_gif PROPERTIES OUTPUT_NAME particles-gif SUFFIX .js
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${PARTICLES_NODE_PATH}")
# Created by the worker script with the run's options as its arguments;
# main runs the whole replay at once, which a worker may.
target_link_options(particles_gif PRIVATE
  $<IF:$<CONFIG:Debug>,-O0,-O3>
  -sENVIRONMENT=worker
  -sMODULARIZE=1
  -sEXPORT_NAME=createParticlesGif
  -sINITIAL_MEMORY=16777216
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=0
)
