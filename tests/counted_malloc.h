#pragma once
// Counts every malloc, calloc and realloc of the test binary that includes
// it, for tests that a loop allocates nothing: the libraries behind the
// outputs (giflib, libsixel, zlib) allocate with malloc, so malloc itself
// is replaced (glibc lets a program do that). Include it in one file of a
// test binary only. Under the sanitizers, which own malloc, nothing is
// counted and PARTICLES_COUNT_MALLOC is 0.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define PARTICLES_COUNT_MALLOC 0  // the sanitizer owns malloc
#else
#define PARTICLES_COUNT_MALLOC 1
#endif

namespace {
long allocations = 0;
}

#if PARTICLES_COUNT_MALLOC
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* malloc(size_t size) {
  ++allocations;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  ++allocations;
  return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}
#endif
