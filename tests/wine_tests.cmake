# The Windows build (cmake --preset windows, in PARTICLES_WINDOWS_BUILD)
# run under Wine on a private Xvfb: its window, its screensaver and the
# preview. The tests share one fresh Wine prefix in this build folder, made
# by the fixture below, and run one at a time: Wine's server is one per
# prefix.
find_program(WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(WINE64 wine64)
set(PARTICLES_WINDOWS_BUILD ${PROJECT_SOURCE_DIR}/build-windows CACHE PATH
    "The Windows build the tests under Wine run")
if(NOT WINE64 OR NOT X11_TEST_FOUND)
  message(STATUS "wine64 or the X test libraries not found: the tests under Wine are skipped")
  return()
endif()
get_filename_component(WINE_DIR ${WINE64} DIRECTORY)
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)

add_test(NAME wine_prefix
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_prefix.sh ${WINE64} ${WINE_PREFIX})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix RESOURCE_LOCK wine
                                            TIMEOUT 300)

add_executable(windows_wine_test
  windows_wine_test.cpp
  window/helper_process.cpp
  window/program_run.cpp
  window/screen_match.cpp
  window/x_session.cpp
  window/xvfb_server.cpp
)
target_include_directories(windows_wine_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(windows_wine_test PRIVATE particles_traced GTest::gtest GTest::gtest_main
                                                PkgConfig::X11_TEST)
target_compile_definitions(windows_wine_test PRIVATE
  PARTICLES_BINARY="$<TARGET_FILE:particles>"
  PARTICLES_WINDOWS_BUILD="${PARTICLES_WINDOWS_BUILD}"
  WINE64="${WINE64}" WINESERVER="${WINE_DIR}/wineserver" WINE_PREFIX="${WINE_PREFIX}")
gtest_discover_tests(windows_wine_test DISCOVERY_TIMEOUT 60
  PROPERTIES FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK wine TIMEOUT 240)
