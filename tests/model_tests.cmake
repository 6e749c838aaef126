# The independent Python reference model, compared screen by screen with the
# native program over a table of seeded, scripted runs.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME reference_model_cross_check
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/model/cross_check.py
                   $<TARGET_FILE:particles>)
  set_tests_properties(reference_model_cross_check PROPERTIES TIMEOUT 600)
else()
  message(STATUS "Python 3 not found: the reference model cross-check is skipped")
endif()
