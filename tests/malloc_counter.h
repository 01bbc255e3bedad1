#pragma once

// Counts calls of malloc, calloc and realloc while gCounting is set, for
// tests that a hot path allocates nothing. Qt allocates string data with
// malloc, not operator new, so the count is taken at malloc itself.
// AddressSanitizer and ThreadSanitizer bring their own malloc: there nothing
// is replaced and VETAK_COUNT_ALLOCATIONS stays undefined, so such a test
// skips itself.
// Include it in one source file of a test executable only.

#include <atomic>
#include <cstddef>

inline std::atomic<bool> gCounting{false};
inline std::atomic<long> gAllocations{0};

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VETAK_COUNT_ALLOCATIONS 1
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);

inline void CountAllocation() {
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

void *malloc(std::size_t aSize) noexcept {
    CountAllocation();
    return __libc_malloc(aSize);
}
void *calloc(std::size_t aCount, std::size_t aSize) noexcept {
    CountAllocation();
    return __libc_calloc(aCount, aSize);
}
void *realloc(void *aPtr, std::size_t aSize) noexcept {
    CountAllocation();
    return __libc_realloc(aPtr, aSize);
}
void free(void *aPtr) noexcept {
    __libc_free(aPtr);
}
}
#endif
