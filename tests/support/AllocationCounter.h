#pragma once

#include <cstddef>

// A sanitizer brings its own allocator, which the counter must not step around: in such a build
// only the C++ operators are counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SPRAX_COUNTS_C_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SPRAX_COUNTS_C_ALLOCATIONS 0
#endif
#endif
#if !defined(SPRAX_COUNTS_C_ALLOCATIONS) && defined(__GLIBC__)
#define SPRAX_COUNTS_C_ALLOCATIONS 1
#elif !defined(SPRAX_COUNTS_C_ALLOCATIONS)
#define SPRAX_COUNTS_C_ALLOCATIONS 0
#endif

// Counts heap allocations made on the calling thread, so a test can prove that audio-thread code
// allocates nothing once it is prepared:
//
//     AllocationCounter counter;
//     kernel.process(...);
//     EXPECT_EQ(counter.count(), 0u);
//
// Every form is counted: the global operator new (plain, array, nothrow and aligned) and, with the
// GNU C library, the C functions the framework's buffers and arrays use (malloc, calloc, realloc,
// reallocarray, aligned_alloc, posix_memalign, memalign, valloc, pvalloc), whoever calls them,
// the C and C++ libraries included. A realloc that shrinks in place still counts: the audio
// thread must not call it at all.
class AllocationCounter
{
public:
    // Whether this build counts the C functions too (not under a sanitizer, which owns them).
    static constexpr bool countsCAllocations = SPRAX_COUNTS_C_ALLOCATIONS != 0;

    AllocationCounter() noexcept;
    ~AllocationCounter();
    size_t count() const noexcept;

private:
    size_t start;
};
