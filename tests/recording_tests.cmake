particles_test(recording_test
  recording_test.cpp
  recording_failure_test.cpp
  saved_run_test.cpp
  progress_test.cpp
)
target_link_libraries(recording_test PRIVATE GIF::GIF)
particles_test(recording_alloc_test recording_alloc_test.cpp)
# The page's GIF export, natively: the file it streams against --record's.
particles_test(gif_export_test gif_export_test.cpp ${PROJECT_SOURCE_DIR}/src/entry/gif_export.cpp)
