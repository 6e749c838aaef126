# The web build, under emcmake: the engine and the canvas device linked into
# particles.js and particles.wasm, then copied with the page's own files
# into one folder that any static server can serve.
set(PARTICLES_WEB_DIST ${CMAKE_BINARY_DIR}/dist CACHE PATH "Where the finished page goes")

set(WEB_SOURCES
  src/driver/web_main.cpp
  src/platform/display_web.cpp
)
list(TRANSFORM ENGINE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
list(TRANSFORM WEB_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)

add_executable(particles_web ${ENGINE_SOURCES} ${WEB_SOURCES})
target_include_directories(particles_web PRIVATE ${PROJECT_SOURCE_DIR}/src)
# Every browser that runs this has the saturating float-to-int conversions
# and bulk memory; without them each conversion of a coordinate becomes a
# guarded sequence of branches, and each screen clear a loop.
target_compile_options(particles_web PRIVATE -mnontrapping-fptoint -mbulk-memory)
set_target_properties(particles_web PROPERTIES OUTPUT_NAME particles SUFFIX .js)
# Debian's emscripten runs its JavaScript optimizer at link time on the
# node modules that Debian keeps in /usr/share/nodejs.
set(PARTICLES_NODE_PATH /usr/share/nodejs CACHE PATH "Node modules for emscripten's optimizer")
set_target_properties(particles_web PROPERTIES
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${PARTICLES_NODE_PATH}")

# The page creates the module itself (createParticles) and hands it the
# canvas and the arguments taken from its address. Memory is fixed: the
# canvas reads the picture straight out of it, and a grown memory would
# leave that view behind.
target_link_options(particles_web PRIVATE
  $<IF:$<CONFIG:Debug>,-O0,-O3>
  -sENVIRONMENT=web
  -sMODULARIZE=1
  -sEXPORT_NAME=createParticles
  -sINITIAL_MEMORY=33554432
  -sALLOW_MEMORY_GROWTH=0
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
)

set(WEB_PAGE_FILES
  ${PROJECT_SOURCE_DIR}/web/index.html
  ${PROJECT_SOURCE_DIR}/web/page.js
  ${PROJECT_SOURCE_DIR}/web/page.css
)
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PARTICLES_WEB_DIST}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE_FILES}
          $<TARGET_FILE:particles_web>
          $<TARGET_FILE_DIR:particles_web>/particles.wasm
          ${PARTICLES_WEB_DIST}
  DEPENDS particles_web ${WEB_PAGE_FILES}
  COMMENT "Assembling the page in ${PARTICLES_WEB_DIST}"
  VERBATIM)
