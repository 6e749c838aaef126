#pragma once
// Counts the heap allocations of the test binary that includes it, for
// tests that a loop allocates nothing: every malloc, calloc and realloc,
// also those of the libraries behind the outputs (giflib, libsixel, zlib),
// and operator new, which allocates with malloc. Include it in one file
// of a test binary only.
//
// glibc lets a program replace malloc; AddressSanitizer, which owns malloc
// in a sanitizer build, calls a hook at every allocation instead.
#include <atomic>
#include <cstddef>

namespace {
std::atomic<long> allocations{0};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void*, size_t), void (*onFree)(const volatile void*));

namespace {
void CountAllocation(const volatile void*, size_t) { ++allocations; }
void IgnoreFree(const volatile void*) {}
// Before main, so that the counting is in place before any test runs.
[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
}  // namespace
#else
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
