# The Windows build under Wine (Debian's wine64), compared with the Linux
# build: `ctest --preset windows`. One fresh Wine prefix in the build
# folder and one Xvfb serve all the cases of a run: made first (the
# fixture's setup, wineboot), ended last.
find_program(PARTICLES_WINE wine)
find_package(Python3 COMPONENTS Interpreter)
set(PARTICLES_WINE_TESTS AUTO CACHE STRING "Test the Windows build under Wine: ON, OFF or AUTO")
set_property(CACHE PARTICLES_WINE_TESTS PROPERTY STRINGS AUTO ON OFF)
set(wine_found FALSE)
if(PARTICLES_WINE AND Python3_FOUND)
  set(wine_found TRUE)
endif()
particles_resolve_auto(PARTICLES_WINE_TESTS wine_found)

if(PARTICLES_WINE_TESTS)
  enable_testing()
  # The tables as a build makes them, printed for the comparison.
  add_executable(print_tables ${PROJECT_SOURCE_DIR}/tests/windows/print_tables.cpp)
  target_link_libraries(print_tables PRIVATE particles_core)
  # The UTF-8 <-> UTF-16 conversions.
  add_executable(text_check ${PROJECT_SOURCE_DIR}/tests/windows/text_check.cpp)
  target_link_libraries(text_check PRIVATE particles_core)
  # The window host's bounds with backends that hang.
  add_executable(window_host_check ${PROJECT_SOURCE_DIR}/tests/windows/window_host_check.cpp)
  target_link_libraries(window_host_check PRIVATE particles_core)
  # A console of its own for a program, and Ctrl+C pressed in it.
  add_executable(console_run ${PROJECT_SOURCE_DIR}/tests/windows/console_run.cpp)
  target_link_options(console_run PRIVATE -municode)
  # The settings dialog measured on the screen, its own code and template.
  add_executable(dialog_fit ${PROJECT_SOURCE_DIR}/tests/windows/dialog_fit.cpp
    ${PROJECT_SOURCE_DIR}/${WINDOWS_DIR}/win32_registry.cpp
    ${PROJECT_SOURCE_DIR}/${WINDOWS_DIR}/win32_settings_dialog.cpp)
  target_link_libraries(dialog_fit PRIVATE particles_core advapi32)
  particles_resources(dialog_fit PARTICLES_SCREENSAVER)
  set(wine_test_command ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/windows/wine_test.py
      --exe $<TARGET_FILE:particles> --linux ${PARTICLES_LINUX_BINARY}
      --prefix ${CMAKE_BINARY_DIR}/wine-prefix --work ${CMAKE_BINARY_DIR}/wine-tests
      --tables $<TARGET_FILE:print_tables> --console-run $<TARGET_FILE:console_run>
      --text-check $<TARGET_FILE:text_check> --dialog-fit $<TARGET_FILE:dialog_fit>
      --window-host-check $<TARGET_FILE:window_host_check>)
  if(TARGET particles_scr)
    list(APPEND wine_test_command --screensaver $<TARGET_FILE:particles_scr>)
  endif()
  if(TARGET installer AND PARTICLES_MAKENSIS)
    list(APPEND wine_test_command --installer ${PARTICLES_INSTALLER})
  endif()

  add_test(NAME wine_prefix_setup COMMAND ${wine_test_command} setup)
  add_test(NAME wine_prefix_cleanup COMMAND ${wine_test_command} cleanup)
  set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 600)
  set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine_prefix)
  set(wine_cases text tables screens recording saved-run output-files names messages console
      window-host dialog)
  if(PARTICLES_MAKENSIS)
    list(APPEND wine_cases installer resources)
  endif()
  foreach(case IN LISTS wine_cases)
    add_test(NAME wine_${case} COMMAND ${wine_test_command} ${case})
    set_tests_properties(wine_${case} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 900)
  endforeach()
endif()
