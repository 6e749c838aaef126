particles_test(engine_test
  platform_test.cpp
  tables_test.cpp
  sine_cosine_test.cpp
  snow_test.cpp
  fireworks_test.cpp
  fountain_test.cpp
  swirl_test.cpp
  driver_test.cpp
)
particles_test(allocation_test allocation_test.cpp)
particles_test(command_line_test command_line_test.cpp options_test.cpp)
# The files the program ships beside itself, which its tests read.
target_compile_definitions(command_line_test PRIVATE PROJECT_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
