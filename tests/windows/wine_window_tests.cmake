# The Windows build (cmake --preset windows, in PARTICLES_WINDOWS_BUILD)
# run under Wine on a private Xvfb: its window, its screensaver, the
# preview and the settings dialog, read back from the X server with the
# window tests' helpers, so built here with the Linux build. The tests
# share one fresh Wine prefix in this build folder, made by the fixture
# below, and run one at a time: Wine's server is one per prefix.
find_program(PARTICLES_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PARTICLES_WINE64 wine64)
set(PARTICLES_WINDOWS_BUILD ${PROJECT_SOURCE_DIR}/build-windows CACHE PATH
    "The Windows build the tests under Wine run")
if(NOT PARTICLES_WINE64)
  message(STATUS "wine64 not found: the window tests under Wine are not built "
                 "(scripts/install-debian-packages.sh --windows installs it)")
  return()
endif()
# Without a Windows build every one of them would skip, after the prefix
# had been made for nothing. CI builds the preset first; elsewhere, build
# it and configure this folder again to have them.
if(NOT EXISTS ${PARTICLES_WINDOWS_BUILD}/particles.exe)
  message(STATUS "no Windows build in ${PARTICLES_WINDOWS_BUILD}: the window tests under Wine "
                 "are not built (cmake --preset windows && cmake --build --preset windows, "
                 "then configure this build again)")
  return()
endif()
get_filename_component(wine_dir ${PARTICLES_WINE64} DIRECTORY)
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)

add_test(NAME wine_window_prefix
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_prefix.sh ${PARTICLES_WINE64} ${wine_prefix})
set_tests_properties(wine_window_prefix PROPERTIES FIXTURES_SETUP wine_window_prefix
                                                   RESOURCE_LOCK wine TIMEOUT 300)

add_executable(windows_wine_test windows_wine_test.cpp)
target_link_libraries(windows_wine_test PRIVATE x_test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(windows_wine_test PRIVATE
  PARTICLES_WINDOWS_BUILD="${PARTICLES_WINDOWS_BUILD}"
  WINE64="${PARTICLES_WINE64}" WINESERVER="${wine_dir}/wineserver" WINE_PREFIX="${wine_prefix}")
gtest_discover_tests(windows_wine_test DISCOVERY_TIMEOUT 60
  PROPERTIES FIXTURES_REQUIRED wine_window_prefix RESOURCE_LOCK wine TIMEOUT 300)
