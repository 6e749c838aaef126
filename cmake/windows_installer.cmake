# The installer: `cmake --build --preset windows --target installer` makes
# particles-VERSION-win64.exe with NSIS (Debian: nsis) from
# data/windows/particles.nsi.
find_program(PARTICLES_MAKENSIS makensis)
set(PARTICLES_INSTALLER ${CMAKE_BINARY_DIR}/particles-${PROJECT_VERSION}-win64.exe)
set(installer_defines -DVERSION=${PROJECT_VERSION} "-DPUBLISHER=${PARTICLES_PUBLISHER}"
                      "-DCOPYRIGHT=${PARTICLES_COPYRIGHT}" -DICON=${PARTICLES_ICON}
                      -DEXE=$<TARGET_FILE:particles>
                      -DOUTFILE=${PARTICLES_INSTALLER})
set(installer_programs particles)
if(TARGET particles_scr)
  list(APPEND installer_defines -DSCR=$<TARGET_FILE:particles_scr>)
  list(APPEND installer_programs particles_scr)
endif()
if(PARTICLES_MAKENSIS)
  add_custom_command(OUTPUT ${PARTICLES_INSTALLER}
    COMMAND ${PARTICLES_MAKENSIS} -V2 -NOCD ${installer_defines}
            ${PROJECT_SOURCE_DIR}/data/windows/particles.nsi
    DEPENDS ${installer_programs} ${PROJECT_SOURCE_DIR}/data/windows/particles.nsi ${PARTICLES_ICON}
    COMMENT "Making the installer ${PARTICLES_INSTALLER}"
    VERBATIM)
  # Made by the plain build too, so that the tests find it.
  add_custom_target(installer ALL DEPENDS ${PARTICLES_INSTALLER})
else()
  add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -E echo "the installer needs makensis: scripts/install-debian-packages.sh --windows"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
