/*
 * Builds the portable kernel set from plain std:: loops and decides, at first use, which set every
 * caller gets. The order of preference is AVX2 (only on x86-64, and only when the processor has
 * AVX2 and FMA), then SSE2 on x86-64, then the portable set. The choice is cached in one atomic
 * pointer, which active() reads and use() overwrites.
 */
#include "dsp/Common/Math/Vector/VectorKernels.h"

#include <atomic>
#include <cmath>

namespace
{
// The std:: functions are overloaded, so each one-line wrapper below fixes the float form and
// gives this template a single function to call. Each instantiation then has the Unary signature
// the table needs.
template <float (*F)(float)>
void portableUnary(const float* a, float* out, size_t n)
{
    // Each element is read before its own output is written, so out == a works; n of 0 runs no
    // iteration.
    for (size_t i = 0; i < n; ++i)
        out[i] = F(a[i]);
}

float cosOf(float x) { return std::cos(x); }
float sinOf(float x) { return std::sin(x); }
float tanhOf(float x) { return std::tanh(x); }
float atanOf(float x) { return std::atan(x); }
float expOf(float x) { return std::exp(x); }
float logOf(float x) { return std::log(x); }
float log10Of(float x) { return std::log10(x); }
float sqrtOf(float x) { return std::sqrt(x); }

void portablePow(const float* base, const float* exponents, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = std::pow(base[i], exponents[i]);
}

void portablePowScalar(const float* base, float exponent, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = std::pow(base[i], exponent);
}

#if defined(__x86_64__) || defined(_M_X64)
bool processorRunsAvx2() noexcept
{
    // Also answers whether the operating system saves the 256-bit registers.
    __builtin_cpu_init();
    // Both features are required, since the AVX2 set's unit is compiled with FMA as well.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#endif

// Constant-initialised, so no static-initialisation order can leave it unset; the first call
// chooses, and a second thread racing it chooses the same set.
std::atomic<const VectorKernels*> chosen { nullptr };
} // namespace

// The order follows the fields: name, the eight unary loops, pow, pow_s, then the five fused
// passes. All five are null here, so a caller must test them before use.
const VectorKernels VectorKernels::portableSet = {
    "portable",
    portableUnary<cosOf>, portableUnary<sinOf>, portableUnary<tanhOf>, portableUnary<atanOf>,
    portableUnary<expOf>, portableUnary<logOf>, portableUnary<log10Of>, portableUnary<sqrtOf>,
    portablePow, portablePowScalar, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const VectorKernels* VectorKernels::portable() noexcept { return &portableSet; }

#if defined(__x86_64__) || defined(_M_X64)
const VectorKernels* VectorKernels::sse2() noexcept { return &sse2Set; }
// Unlike sse2, which every x86-64 processor runs, this asks the processor on each call.
const VectorKernels* VectorKernels::avx2() noexcept { return processorRunsAvx2() ? &avx2Set : nullptr; }
#else
const VectorKernels* VectorKernels::sse2() noexcept { return nullptr; }
const VectorKernels* VectorKernels::avx2() noexcept { return nullptr; }
#endif

const VectorKernels& VectorKernels::active() noexcept
{
    const VectorKernels* set = chosen.load(std::memory_order_acquire);
    if (set == nullptr)
    {
        set = avx2();
        if (set == nullptr)
            set = sse2();
        if (set == nullptr)
            set = portable();
        chosen.store(set, std::memory_order_release);
    }
    return *set;
}

// Given null, the next active() call makes the choice afresh.
void VectorKernels::use(const VectorKernels* set) noexcept { chosen.store(set, std::memory_order_release); }
