# The web build, under emcmake: the engine and the canvas device linked into
# particles.js and particles.wasm, then copied with the page's own files
# into one folder that any static server can serve.
set(PARTICLES_WEB_DIST ${CMAKE_BINARY_DIR}/dist CACHE PATH "Where the finished page goes")

set(WEB_SOURCES
  src/entry/web_main.cpp
  src/platform/web/web_display.cpp
  src/platform/web/web_picture.cpp
)
list(TRANSFORM ENGINE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
list(TRANSFORM WEB_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)

# Debian's emscripten runs its JavaScript optimizer at link time on the
# node modules that Debian keeps in /usr/share/nodejs.
set(PARTICLES_NODE_PATH /usr/share/nodejs CACHE PATH "Node modules for emscripten's optimizer")

# particles_web_module(TARGET NAME EXPORT ENVIRONMENT MEMORY [LINK_OPTION...]):
# TARGET linked into NAME.js and NAME.wasm, a module that its script
# creates by the function EXPORT, in ENVIRONMENT (web, worker), with MEMORY
# bytes of memory, fixed, and no file system, the page having no files
# (without it a module is a third the size).
function(particles_web_module target name export environment memory)
  # Every browser that runs this has the saturating float-to-int
  # conversions and bulk memory; without them each conversion of a
  # coordinate becomes a guarded sequence of branches, and each screen
  # clear a loop.
  target_compile_options(${target} PRIVATE -mnontrapping-fptoint -mbulk-memory)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX .js
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${PARTICLES_NODE_PATH}")
  target_link_options(${target} PRIVATE
    $<IF:$<CONFIG:Debug>,-O0,-O3>
    -sENVIRONMENT=${environment}
    -sMODULARIZE=1
    -sEXPORT_NAME=${export}
    -sINITIAL_MEMORY=${memory}
    -sALLOW_MEMORY_GROWTH=0
    -sFILESYSTEM=0
    ${ARGN}
  )
endfunction()

add_executable(particles_web ${ENGINE_SOURCES} ${WEB_SOURCES})
target_include_directories(particles_web PRIVATE ${PROJECT_SOURCE_DIR}/src)
# The page creates the module itself (createParticles) and hands it the
# canvas and the arguments taken from its address. Memory is fixed: the
# canvas reads the picture straight out of it, and a grown memory would
# leave that view behind. web_poll.js stands in for the one call of the
# file system the console needs.
particles_web_module(particles_web particles createParticles web 33554432
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  --js-library ${PROJECT_SOURCE_DIR}/src/platform/web/web_poll.js)

set_property(TARGET particles_web APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/platform/web/web_poll.js)

include(${PROJECT_SOURCE_DIR}/cmake/web_gif.cmake)

# The page's effects (effects.js), written from the program's table by a
# small program run under node at build time, so that the buttons show
# before the module has loaded.
add_executable(particles_page_effects ${PROJECT_SOURCE_DIR}/src/entry/page_effects_main.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/effect_table.cpp)
target_include_directories(particles_page_effects PRIVATE ${PROJECT_SOURCE_DIR}/src)
# One file, its WebAssembly inside: node then reads no second file.
target_link_options(particles_page_effects PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1)
set_target_properties(particles_page_effects PROPERTIES
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${PARTICLES_NODE_PATH}")
set(WEB_EFFECTS ${CMAKE_BINARY_DIR}/effects.js)

# The page's icons are the native program's own picture, drawn by it.
set(PARTICLES_NATIVE "" CACHE FILEPATH "The native program, which draws the page's icons")
if(NOT PARTICLES_NATIVE)
  message(FATAL_ERROR "the page's icons need the native program: -DPARTICLES_NATIVE=path/to/particles")
endif()
find_program(PARTICLES_NODE NAMES node nodejs REQUIRED)
add_custom_command(OUTPUT ${WEB_EFFECTS}
  COMMAND ${PARTICLES_NODE} $<TARGET_FILE:particles_page_effects> ${WEB_EFFECTS}
  DEPENDS particles_page_effects
  COMMENT "Writing the page's effects"
  VERBATIM)

set(WEB_PAGE_NAMES index.html page.js address.js fit.js wake.js save-gif.js gif-worker.js page.css
  manifest.webmanifest)
set(WEB_ICON_SIZES 192 512)
set(WEB_PAGE_FILES ${WEB_PAGE_NAMES})
list(TRANSFORM WEB_PAGE_FILES PREPEND ${PROJECT_SOURCE_DIR}/web/)

particles_icons(WEB_ICONS ${PARTICLES_NATIVE} ${CMAKE_BINARY_DIR}/icon-<size>.png ${WEB_ICON_SIZES})
# The maskable icon: the same picture, 288 px in the middle of 512, so
# that the circle a launcher may cut leaves all of it.
set(icon ${CMAKE_BINARY_DIR}/icon-maskable-512.png)
particles_icon(${icon} ${PARTICLES_NATIVE} 288 512)
list(APPEND WEB_ICONS ${icon})

# Everything the page loads; the service worker keeps them all, under a
# version made from their contents, and each text and module also goes
# compressed (.br, .gz) beside itself.
set(WEB_CACHED ${WEB_PAGE_NAMES} effects.js particles.js particles.wasm particles-gif.js particles-gif.wasm
  icon-192.png icon-512.png icon-maskable-512.png)
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PARTICLES_WEB_DIST}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE_FILES} ${WEB_ICONS} ${WEB_EFFECTS}
          $<TARGET_FILE:particles_web>
          $<TARGET_FILE_DIR:particles_web>/particles.wasm
          $<TARGET_FILE:particles_gif>
          $<TARGET_FILE_DIR:particles_gif>/particles-gif.wasm
          ${PARTICLES_WEB_DIST}
  COMMAND ${PARTICLES_NODE} ${PROJECT_SOURCE_DIR}/web/make-worker.mjs ${PARTICLES_WEB_DIST}
          ${PROJECT_SOURCE_DIR}/web/worker.js ${WEB_CACHED}
  COMMAND ${PARTICLES_NODE} ${PROJECT_SOURCE_DIR}/web/compress.mjs ${PARTICLES_WEB_DIST}
          ${WEB_CACHED} sw.js
  DEPENDS particles_web particles_gif ${WEB_PAGE_FILES} ${WEB_ICONS} ${WEB_EFFECTS}
          ${PROJECT_SOURCE_DIR}/web/worker.js
          ${PROJECT_SOURCE_DIR}/web/make-worker.mjs ${PROJECT_SOURCE_DIR}/web/compress.mjs
  COMMENT "Assembling the page in ${PARTICLES_WEB_DIST}"
  VERBATIM)
