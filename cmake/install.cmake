# Installing: the program, its manual page, desktop entry, icons, bash
# completion and xscreensaver settings, in the places GNUInstallDirs and the
# freedesktop.org specifications give them, so that `cmake --install` and
# the Debian package put the same files in the same places.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

configure_file(data/particles.6.in ${CMAKE_BINARY_DIR}/particles.6 @ONLY)

# The bash completion and xscreensaver's settings are written from the
# program's tables of options and effects.
add_executable(particles_data_files src/entry/data_files_main.cpp src/entry/data_files.cpp)
target_link_libraries(particles_data_files PRIVATE particles_core)
set(PARTICLES_COMPLETION ${CMAKE_BINARY_DIR}/particles.bash-completion)
set(PARTICLES_XSCREENSAVER_SETTINGS ${CMAKE_BINARY_DIR}/particles.xml)
add_custom_command(OUTPUT ${PARTICLES_COMPLETION} ${PARTICLES_XSCREENSAVER_SETTINGS}
  COMMAND particles_data_files ${PARTICLES_COMPLETION} ${PARTICLES_XSCREENSAVER_SETTINGS}
  DEPENDS particles_data_files
  COMMENT "Writing the bash completion and the xscreensaver settings"
  VERBATIM)

# The changelog names the version it describes; a new version needs its entry.
file(STRINGS data/changelog changelogTop LIMIT_COUNT 1)
if(NOT changelogTop MATCHES "^particles \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/changelog: its first entry is not version ${PROJECT_VERSION}")
endif()
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS data/changelog
  VERBATIM)

# The icons are the program's own picture, drawn by the program just built.
set(PARTICLES_ICON_SIZES 16 32 48 64 128 256)
particles_icons(iconFiles $<TARGET_FILE:particles> ${CMAKE_BINARY_DIR}/icons/<size>x<size>/apps/particles.png
  ${PARTICLES_ICON_SIZES})
set(icon ${CMAKE_BINARY_DIR}/icons/scalable/apps/particles.svg)
add_custom_command(OUTPUT ${icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/scalable/apps
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-svg-icon.sh $<TARGET_FILE:particles> ${icon}
  DEPENDS particles scripts/make-icon.sh scripts/make-svg-icon.sh
  COMMENT "Drawing the scalable icon"
  VERBATIM)
list(APPEND iconFiles ${icon})
add_custom_target(installed_files ALL DEPENDS ${iconFiles} ${CMAKE_BINARY_DIR}/changelog.gz
  ${PARTICLES_COMPLETION} ${PARTICLES_XSCREENSAVER_SETTINGS})

install(TARGETS particles RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/particles.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/particles.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PARTICLES_COMPLETION}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME particles)
install(FILES data/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PARTICLES_XSCREENSAVER_SETTINGS} DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
