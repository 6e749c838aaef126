#pragma once
// Counts the heap allocations of the test binary that includes it, for
// tests that a loop allocates nothing. Include it in one file of a test
// binary only.
//
// Where it can, it counts malloc, calloc and realloc themselves: the
// libraries behind the outputs (giflib, libsixel, zlib) allocate with
// malloc, and operator new does too (glibc lets a program replace malloc).
// Under AddressSanitizer, which owns malloc, it counts operator new alone,
// and kCountsMalloc is false: a test of C libraries' allocations then
// skips.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsMalloc = false;
#else
inline constexpr bool kCountsMalloc = true;
#endif

namespace {
std::atomic<long> allocations{0};

void* CountedNew(size_t size) noexcept {
  if (!kCountsMalloc) {
    ++allocations;  // else malloc counts it
  }
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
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

void* operator new(size_t size) {
  if (void* block = CountedNew(size)) {
    return block;
  }
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
