# The terminal display, run on pseudo-terminals.
particles_test(terminal_test terminal_test.cpp terminal_parts_test.cpp picture_pty_test.cpp
               terminal_input_test.cpp
               terminal_screensaver_test.cpp terminal/pty_child.cpp)
target_include_directories(terminal_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(terminal_test PRIVATE util)

# Real terminals on a private Xvfb: xterm (sixel, and cells) and kitty.
pkg_check_modules(X11_PICTURE QUIET IMPORTED_TARGET x11 xtst xfixes)
if(X11_PICTURE_FOUND)
  particles_test(picture_terminal_test
    picture_terminal_test.cpp
    terminal/terminal_window.cpp
    window/x_session.cpp
    window/xvfb_server.cpp
  )
  target_include_directories(picture_terminal_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(picture_terminal_test PRIVATE PkgConfig::X11_PICTURE)
endif()

# Inside tmux, for terminal types without pictures.
particles_test(tmux_test tmux_test.cpp)
target_include_directories(tmux_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

# The ways of drawing, each painting frame after frame, with malloc counted.
particles_test(painter_alloc_test painter_alloc_test.cpp)
