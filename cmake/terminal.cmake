# The terminal display: ncursesw, for the wide-character calls that draw
# braille cells.
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
list(APPEND DEVICE_LIBRARIES PkgConfig::NCURSESW)
