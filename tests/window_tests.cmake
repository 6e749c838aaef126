# The window display: its parts alone, and the program on a private Xvfb.
pkg_check_modules(X11_TEST QUIET IMPORTED_TARGET x11 xtst xfixes)
if(NOT X11_TEST_FOUND)
  message(WARNING "libXtst or libXfixes not found: the window tests are not built "
                  "(scripts/install-debian-packages.sh --tests installs it)")
  return()
endif()
particles_test(window_test
  window_test.cpp
  window_parts_test.cpp
  window_given_test.cpp
  window_modes_test.cpp
  window_xscreensaver_test.cpp
  window_faults_test.cpp
  window/helper_process.cpp
  window/program_run.cpp
  window/screen_match.cpp
  window/x_session.cpp
  window/xvfb_server.cpp
)
target_include_directories(window_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(window_test PRIVATE PkgConfig::X11_TEST PkgConfig::SDL2)
