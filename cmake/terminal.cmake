# The terminal display: ncursesw, for the wide-character calls that draw
# braille cells; zlib for the kitty pictures (sixel is written by hand).
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
foreach(part abilities cell_grid cell_painter cell_picture_place kitty_painter sixel_painter
             curses_start screen_bytes sequence_skipper terminal_display terminal_facts terminal_keys terminal_modes terminal_writer
             terminfo)
  list(APPEND DEVICE_SOURCES src/platform/terminal/${part}.cpp)
endforeach()
list(APPEND DEVICE_LIBRARIES PkgConfig::NCURSESW PkgConfig::ZLIB)
