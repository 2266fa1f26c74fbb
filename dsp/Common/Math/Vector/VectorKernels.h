#pragma once

#include <cstddef>

// The transcendental and square-root loops of SignalProcessing, built once per instruction set.
// Each set lives in its own translation unit compiled with that set's flags, so the shipped
// library runs on any x86-64 processor and still uses AVX2 where the processor has it. Every set
// handles any n (no access past n) and allows in-place use (out == a).
struct VectorKernels
{
    // Two multiplications a moving phase's cosine pass takes in, each with the bits of mul_s as
    // a pass of its own: the frequencies times frequencyScale before they are summed, and the
    // cosines times gain.
    struct MovingScales
    {
        float frequencyScale = 1.0f;
        float gain = 1.0f;
    };

    using Unary = void (*)(const float* a, float* out, size_t n);

    const char* name;
    Unary cos, sin, tanh, atan, exp, log, log_ten, squareRoot;
    // Same results as std::pow for every special operand (zero, negative, infinite, NaN).
    void (*pow)(const float* base, const float* exponents, float* out, size_t n);
    void (*pow_s)(const float* base, float exponent, float* out, size_t n);
    // SignalProcessing::phaseCos in one pass, with the bits of its separate loops and this set's
    // cos. Null where the set has no such pass.
    using PhaseCos = void (*)(double start, double increment, const float* modulation, float radians, float* out,
                              size_t n);
    PhaseCos phaseCos;
    // SignalProcessing::phaseCosMoving in one pass; null where the set has none.
    using PhaseCosMoving = bool (*)(double& phase, double perSample, const float* frequency, const float* modulation,
                                    float radians, float* out, size_t n, const MovingScales* scales);
    PhaseCosMoving phaseCosMoving;
    // SignalProcessing::scaledTanh in one pass, with the bits of its separate loops and this set's
    // tanh; null where the set has none.
    using ScaledTanh = void (*)(const float* a, float scale, float divisor, float* out, size_t n);
    ScaledTanh scaledTanh;
    // SignalProcessing::tanhCurve in one pass, likewise; null where the set has none.
    using TanhCurve = void (*)(const float* a, const float* strength, float* out, size_t n);
    TanhCurve tanhCurve;
    // exp(a x inScale) x outScale element by element in one pass, with the bits of the three
    // separate loops (SignalProcessing::mul_s, exp, mul_s) and this set's exp; null where the set
    // has none.
    using ScaledExp = void (*)(const float* a, float inScale, float outScale, float* out, size_t n);
    ScaledExp scaledExp;

    // The widest set this build and this processor run, chosen at the first call without locking:
    // safe to call first from the audio thread.
    static const VectorKernels& active() noexcept;
    // Makes every later call run this set (one of those below), or, given null, choose again. For
    // tests that hold renders to the bits of one set on any processor; nothing may be rendering
    // meanwhile.
    static void use(const VectorKernels* set) noexcept;

    // Each set, or null where this build or this processor cannot run it; the tests and the
    // benchmark compare them all. The portable set (plain std:: loops) is always there.
    static const VectorKernels* portable() noexcept;
    static const VectorKernels* sse2() noexcept;
    static const VectorKernels* avx2() noexcept;

private:
    static const VectorKernels portableSet;
#if defined(__x86_64__) || defined(_M_X64)
    static const VectorKernels sse2Set;
    static const VectorKernels avx2Set;
    static void phaseCosAvx2(double start, double increment, const float* modulation, float radians, float* out,
                             size_t n);
    static bool phaseCosMovingAvx2(double& phase, double perSample, const float* frequency, const float* modulation,
                                   float radians, float* out, size_t n, const MovingScales* scales);
    static void tanhAvx2(const float* a, float* out, size_t n);
    static void scaledTanhAvx2(const float* a, float scale, float divisor, float* out, size_t n);
    static void tanhCurveAvx2(const float* a, const float* strength, float* out, size_t n);
    static void scaledExpAvx2(const float* a, float inScale, float outScale, float* out, size_t n);
#endif
};
