# The programs' resources (data/windows/particles.rc), compiled by MinGW's
# windres: the icon, drawn at build time by the Linux build as the Linux
# icons are (scripts/make-icon.sh), at the sizes Windows asks for at every
# scaling; the version from the project's one version; the manifest; and
# the screensaver's name and settings dialog. windres is run by hand
# rather than as CMake's RC language, which would hand it the C++
# compiler's options.
set(PARTICLES_PUBLISHER "The particles developers")
set(PARTICLES_COPYRIGHT "Copyright 2026 The particles developers")
set(resources ${CMAKE_BINARY_DIR}/resources)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/particles_version.h.in ${resources}/particles_version.h)
# An application manifest's own version has four parts, or Windows
# refuses to start the program.
set(PARTICLES_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/particles.manifest.in ${resources}/particles.manifest
               @ONLY)

# The icon is drawn by the Linux build's program, which the tests under
# Wine compare with too.
set(PARTICLES_LINUX_BINARY ${PROJECT_SOURCE_DIR}/build/particles CACHE FILEPATH
    "The Linux build's particles, which draws the icon and whose screens the Windows build must equal")
if(NOT EXISTS ${PARTICLES_LINUX_BINARY})
  message(WARNING "the icon is drawn by the Linux build, not found at ${PARTICLES_LINUX_BINARY}: "
                  "build it first (cmake -B build && cmake --build build --target particles) "
                  "or name it with -DPARTICLES_LINUX_BINARY=")
endif()
set(PARTICLES_ICON ${resources}/particles.ico)
set(icon_sizes 16 20 24 32 40 48 64 256)
particles_icons(icon_pictures ${PARTICLES_LINUX_BINARY} ${resources}/icon-<size>.png ${icon_sizes})
find_program(PARTICLES_ICOTOOL icotool REQUIRED)
# 256 px as PNG inside the icon, as Windows keeps its large icons; the
# others as bitmaps, which every part of Windows reads.
list(FILTER icon_pictures EXCLUDE REGEX "-256[.]png$")
add_custom_command(OUTPUT ${PARTICLES_ICON}
  COMMAND ${PARTICLES_ICOTOOL} -c -o ${PARTICLES_ICON} ${icon_pictures} -r ${resources}/icon-256.png
  DEPENDS ${icon_pictures} ${resources}/icon-256.png
  COMMENT "Making particles.ico"
  VERBATIM)

# particles_resources(TARGET [PARTICLES_SCREENSAVER]): the resources into
# TARGET, with the screensaver's own when asked.
function(particles_resources target)
  set(object ${resources}/${target}.res.o)
  set(defines)
  foreach(define IN LISTS ARGN)
    list(APPEND defines -D${define})
  endforeach()
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -I ${resources} -I ${PROJECT_SOURCE_DIR}/src ${defines}
            -i ${PROJECT_SOURCE_DIR}/data/windows/particles.rc -O coff -o ${object}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/windows/particles.rc ${resources}/particles_version.h
            ${resources}/particles.manifest ${PARTICLES_ICON}
            ${PROJECT_SOURCE_DIR}/src/platform/windows/win32_settings_ids.h
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${object})
endfunction()
