#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/Common/Math/Vector/VectorKernels.h"

// The one door between the DSP code and vector maths. Every operation works on float buffers of
// n elements with unit stride and touches nothing past n; input and output may be the same
// buffer (in place). Only biquad_createState allocates; everything else is safe on the audio
// thread. The transcendental functions and the square root run on SIMD kernels chosen for the
// processor at the first call (see VectorKernels); their relative error stays below 5e-7 where
// the result is not near zero, and results may differ in the last bits between processors.

class BiquadState
{
public:
    virtual ~BiquadState() = default;
    virtual void clear() = 0;
    // Zeroes remembered samples that are zero, denormal, huge or not finite, so a filter that was
    // driven into instability recovers instead of carrying NaN or a denormal storm into later blocks.
    virtual void clearBadStateValue() = 0;
};

// History of one second-order section between blocks: the two last inputs and outputs. The
// outputs stay in double precision, as the recursion runs: a section tuned far below the sample
// rate feeds the rounding of each output back with a gain near 10^5, which in single precision
// leaves a noise floor near -80 dB.
class AccelerateBiquadState : public BiquadState
{
public:
    void clear() override;
    void clearBadStateValue() override;

    float x1 = 0.0f, x2 = 0.0f; // x[k-1], x[k-2]
    double y1 = 0.0, y2 = 0.0;  // y[k-1], y[k-2]
};

class SignalProcessing
{
public:
    // One filter of biquadLanes: one section, or two with the same coefficients in series.
    // A stretch of a lane's samples with coefficients of its own: one design held, or a glide of
    // biquadGliding's, whose sample k takes from + (float) (first + k) x step.
    struct GlideSegment
    {
        size_t end = 0;        // one past the stretch's last sample
        float from[5] = {};    // b0, b1, b2, a1, a2; the design itself where it holds
        float step[5] = {};
        size_t first = 0;
        bool gliding = false;
        bool cleanAfter = false; // AccelerateBiquadState::clearBadStateValue at the stretch's end
    };
    struct BiquadLane
    {
        // n samples, or, when inHeld, one value read at every sample (so out must lie elsewhere)
        const float* in = nullptr;
        bool inHeld = false;
        float* out = nullptr;                // n samples (may be in); null keeps only the histories
        const float* coefficients = nullptr; // b0, b1, b2, a1, a2
        AccelerateBiquadState* first = nullptr;
        AccelerateBiquadState* second = nullptr; // null for one section
        // In place of coefficients: stretches that cover the n samples in order, the last ending at
        // n. The input is read sample by sample and out is written.
        const GlideSegment* segments = nullptr;
    };

    // Arithmetic.
    static void add(const float* a, const float* b, float* out, size_t n);
    static void add_s(const float* a, float s, float* out, size_t n);
    static void sub(const float* a, const float* b, float* out, size_t n);         // a - b
    static void mul(const float* a, const float* b, float* out, size_t n);
    static void mul_s(const float* a, float s, float* out, size_t n);
    static void add_mul(const float* a, const float* b, const float* c, float* out, size_t n); // (a + b) * c
    static void add_mul_s(const float* a, const float* b, float s, float* out, size_t n);      // (a + b) * s
    static void mul_mul_s(const float* a, const float* b, float s, float* out, size_t n);      // (a * b) * s
    static void mul_s_mul_s(const float* a, float s, float t, float* out, size_t n);           // (a * s) * t
    static void mul_add(const float* a, const float* b, const float* c, float* out, size_t n); // a * b + c
    static void mul_s_add(const float* a, float s, const float* b, float* out, size_t n);      // a * s + b
    static void mul_s_add_s(const float* a, float s, float t, float* out, size_t n);           // a * s + t
    static void mul_s_add_mul_s(const float* a, float s, const float* b, float t, float* out, size_t n); // a s + b t
    static void div(const float* a, const float* b, float* out, size_t n);         // a / b
    static void div_s(const float* a, float s, float* out, size_t n);
    static void s_div(float s, const float* b, float* out, size_t n);
    static void powTwo(float* buffer, size_t n);
    // base^exponent element by element; the result replaces base (callers pass it as out too).
    static void pow(float* base, const float* exponents, float* out, size_t n);
    static void pow_s(float* buffer, float s, float* out, size_t n);
    static void squareRoot(const float* a, float* out, size_t n);
    static void abs(const float* a, float* out, size_t n);
    static void frac(float* buffer, size_t n);                                    // a - trunc(a)
    static void add_add_s_frac(const float* a, const float* b, float s, float* out, size_t n); // frac((a + b) + s)
    static void truncToInt(const float* a, float* out, size_t n);
    // Nearest integer, halves away from zero: the one rounding rule of the parameter model.
    static void roundToInt(const float* a, float* out, size_t n);
    // NaN becomes low: a broken modulation value lands on the quiet end of its range instead of
    // carrying NaN into the block.
    static void clip(const float* a, float low, float high, float* out, size_t n);
    // A modulation added and clipped in one pass, with the bits of mul_s(source, s), mul_add by
    // amount onto base, then clip: out = clip((source * s) * amount + base). out may be base.
    static void modulateClip(const float* source, float s, const float* amount, const float* base, float low,
                             float high, float* out, size_t n);
    // The same for a centred source, with the bits of add_s(source, offset) and mul_s by s first.
    static void modulateCentredClip(const float* source, float offset, float s, const float* amount,
                                    const float* base, float low, float high, float* out, size_t n);
    static void limit(const float* a, float threshold, float s, float* out, size_t n);        // a >= t ? s : -s
    static void booleanLimit(const float* a, float threshold, float s, float* out, size_t n); // a >= t ? s : 0
    static void min_compare(const float* a, const float* b, float* out, size_t n);

    // Transcendental functions.
    static void cos(const float* a, float* out, size_t n);
    static void sin(const float* a, float* out, size_t n);
    static void tanh(const float* a, float* out, size_t n);
    // tanh(a * scale) / divisor: mul_s, tanh and div_s with their bits, in one pass where the
    // processor's kernel set has one.
    static void scaledTanh(const float* a, float scale, float divisor, float* out, size_t n);
    // tanh(a k) / tanh(k) with k = 10 strength + 0.5 at every sample: mul_s_add_s, mul, tanh of
    // both and div with their bits, in one pass where the processor's kernel set has one. work
    // holds n samples of scratch for the separate passes.
    static void tanhCurve(const float* a, const float* strength, float* work, float* out, size_t n);
    static void atan(const float* a, float* out, size_t n);
    static void exp(const float* a, float* out, size_t n);
    static void log(const float* a, float* out, size_t n);
    static void log_ten(const float* a, float* out, size_t n);

    // Generation and copying.
    static void fill(float* buffer, float value, size_t n);
    static void clear(float* buffer, size_t n);
    static void copy(const float* a, float* out, size_t n);
    static void ramp(float start, float step, float* out, size_t n);              // start + i * step
    // base + (count - i) * step: a ramp whose samples are named by their distance from its end,
    // so that one read in blocks of any size gives the same values.
    static void countdownRamp(float base, float step, int64_t count, float* out, size_t n);
    // cos((frac(phase) + modulation) * radians) of the phase ramp KrelixDSP::phaseRamp(start,
    // increment) writes, modulation may be null: the bits of that ramp, frac, add_mul_s by radians
    // (mul_s without modulation) and cos, in one pass where the processor's kernel set has one.
    static void phaseCos(double start, double increment, const float* modulation, float radians, float* out,
                         size_t n);
    // The same for a frequency in Hz that moves from sample to sample, as Phasor renders it: each
    // sample's phase is wrapPhase(phase + (the sum in double of the frequencies before it) x
    // perSample), and phase becomes that of the sample after the block. Done in one pass, with the
    // bits of those steps, where the processor's kernel set has one, the frequency moves (not
    // every sample has the first's bits) and no running sum of the block can round; otherwise
    // false, with nothing written. With scales, the frequencies are first multiplied by one
    // number and the cosines then by another, each as mul_s would (the test for a held frequency
    // and for sums that round then looks at the products).
    static bool phaseCosMoving(double& phase, double perSample, const float* frequency, const float* modulation,
                               float radians, float* out, size_t n, const VectorKernels::MovingScales* scales = nullptr);
    // Linear interpolation of table at fractional indices, clamped to the first and last entries
    // (a NaN index reads the first). An empty table gives zeros.
    static void tableRead(const float* indices, const float* table, size_t tableLength, float* out, size_t n);

    // Reductions. NaN elements are skipped; with n = 0, max is -inf, min +inf and peak 0.
    static void max(const float* a, float* outValue, size_t n);
    static void min(const float* a, float* outValue, size_t n);
    static void minMax(const float* a, float* outMinimum, float* outMaximum, size_t n);
    // Whether minMax would find the lowest and the highest equal, and then that value in
    // outValue: a block that moves is told at its first sample that differs from the first.
    static bool steady(const float* a, float* outValue, size_t n);
    static void peak(const float* a, float* outValue, size_t n);                  // largest |a|
    static void max_index(const float* a, float* outValue, size_t* outIndex, size_t n);      // first occurrence
    // Sign changes (taken from the sign bit, so -0 counts as negative), stopping after maxCount:
    // outLastIndex is the first element with the new sign of the last crossing found.
    static void zero_crossings_index(const float* a, size_t maxCount, size_t* outLastIndex, size_t* outCount, size_t n);

    // Seeds the C library's rand from the clock; called by the kernel's init. Only randomise, on
    // the message thread, draws from it: the audio thread's draws come from the kernel's own
    // generators.
    static void init();

    // One second-order section: y[k] = b0 x[k] + b1 x[k-1] + b2 x[k-2] - a1 y[k-1] - a2 y[k-2],
    // coefficients ordered b0, b1, b2, a1, a2, continuing from the history kept in state.
    static AccelerateBiquadState* biquad_createState();
    static void biquad_destroyState(AccelerateBiquadState* state);
    static void biquad(const float* in, const float* coefficients, float* out, size_t n, AccelerateBiquadState* state);
    // The same section while its coefficients move in a straight line: sample k uses
    // start + (first + k) x step, each of the five, so a new design arrives over many samples
    // instead of at one.
    static void biquadGliding(const float* in, const float* start, const float* step, size_t first, float* out,
                              size_t n, AccelerateBiquadState* state);
    // Two sections with the same coefficients in series, in one pass: the samples of two biquad
    // calls, the second on the first's output.
    static void biquadPair(const float* in, const float* coefficients, float* out, size_t n,
                           AccelerateBiquadState* first, AccelerateBiquadState* second);
    // The same with biquadGliding's coefficients.
    static void biquadGlidingPair(const float* in, const float* start, const float* step, size_t first, float* out,
                                  size_t n, AccelerateBiquadState* firstState, AccelerateBiquadState* secondState);
    // Many filters of n samples side by side, each with the samples and histories biquad (or
    // biquadPair) gives it alone: each recursion waits on its own previous output, and filters
    // side by side fill those waits.
    static void biquadLanes(const BiquadLane* lanes, size_t count, size_t n);
    // A lane that only settles (held input, one section under one design, no output kept) reaches
    // its last histories in closed form, within a few roundings of those of biquad's steps; set,
    // it takes the steps, for the tests that bound what the closed form changes. Not a setting.
    static bool settleInSteps;

    // The largest block any DSP call handles; every scratch buffer holds this many floats.
    static constexpr size_t maxFrames = 4096;
};
