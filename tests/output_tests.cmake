# The output files: modes, owners, links, long names, shared targets,
# killed runs and their flushing to disk.
particles_test(output_file_test output_file_test.cpp)
target_link_libraries(output_file_test PRIVATE GIF::GIF)
