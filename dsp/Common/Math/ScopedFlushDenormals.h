#pragma once

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define SPRAX_DENORMALS_SSE 1
#elif defined(__aarch64__)
#include <cstdint>
#define SPRAX_DENORMALS_ARM64 1
#endif

namespace KrelixDSP
{
// Flushes denormals to zero for the lifetime of the object on the calling thread: decaying
// filter, envelope and delay tails would otherwise slow plain float loops down a hundredfold.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
    {
#if SPRAX_DENORMALS_SSE
        saved = _mm_getcsr();
        _mm_setcsr(saved | 0x8040u); // flush-to-zero and denormals-are-zero
#elif SPRAX_DENORMALS_ARM64
        asm volatile("mrs %0, fpcr" : "=r"(saved));
        asm volatile("msr fpcr, %0" ::"r"(saved | (1ull << 24)));
#endif
    }

    ~ScopedFlushDenormals()
    {
#if SPRAX_DENORMALS_SSE
        _mm_setcsr(saved);
#elif SPRAX_DENORMALS_ARM64
        asm volatile("msr fpcr, %0" ::"r"(saved));
#endif
    }

    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
#if SPRAX_DENORMALS_SSE
    unsigned int saved = 0;
#elif SPRAX_DENORMALS_ARM64
    uint64_t saved = 0;
#endif
};
} // namespace KrelixDSP
