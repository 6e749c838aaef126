# The terminal display, run on pseudo-terminals.
particles_test(terminal_test terminal_test.cpp terminal_screensaver_test.cpp terminal/pty_child.cpp)
target_include_directories(terminal_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(terminal_test PRIVATE util)
