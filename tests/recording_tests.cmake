particles_test(recording_test
  recording_test.cpp
  recording_failure_test.cpp
  saved_run_test.cpp
  progress_test.cpp
)
target_link_libraries(recording_test PRIVATE GIF::GIF)
particles_test(recording_alloc_test recording_alloc_test.cpp)
