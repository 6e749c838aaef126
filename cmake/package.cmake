# The Debian package: `cpack -G DEB` in the build folder makes
# particles_<version>_<arch>.deb from the install rules, its dependencies
# found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME particles)
set(CPACK_PACKAGE_VENDOR "The particles developers")
set(CPACK_PACKAGE_CONTACT "Particles developers <particles@particles.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "snow, fireworks, fountains and a swirl on a 16-colour screen")
set(CPACK_PACKAGE_DESCRIPTION
"Four particle effects side by side on a 640x480 screen in the 16 standard
PC colours, drawn pixel by pixel: snow that settles, rockets that burst
into rings of sparks, three fountains and a four-fold swirl. Keys switch
each effect on and off.

It runs in a desktop window (SDL2), in a terminal (sixel or kitty pictures,
braille or block cells), as an xscreensaver hack, or headless, writing PNG
snapshots, GIF recordings and runs that replay exactly.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The package lays the files out as Debian does for a game.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_debian_layout.cmake)
include(CPack)
