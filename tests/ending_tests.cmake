# How runs end, as shells and scripts see them.
particles_test(ending_test ending_test.cpp)
