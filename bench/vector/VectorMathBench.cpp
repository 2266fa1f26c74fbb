/*
 * Registers a benchmark for each transcendental in each available kernel set, plus a plain std::
 * loop as the baseline. It also covers pow with a scalar exponent and pow with an exponent buffer,
 * then fixed benchmarks for the biquad, mul_add, clip, ramp and tableRead. Every case goes through
 * timeBlock, which writes one block per iteration under flushed denormals and then calls
 * setCounters. The per-set cases are registered at static initialization by registerAll, with
 * labels of the form "name/std" or "name/<set name>".
 */
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Each transcendental over one 4096-float block, as the kernel set in use (and every other set
// this processor runs) against a plain loop of the std:: function; then the biquad and a few
// arithmetic operations. Counters give ns per element; denormals are flushed as in the plug-in.
namespace
{
constexpr size_t blockSize = SignalProcessing::maxFrames;

// Inputs spread over the range the DSP code feeds each function.
std::vector<float> spread(float low, float high, bool logarithmic = false)
{
    std::vector<float> v(blockSize);
    for (size_t i = 0; i < blockSize; ++i)
    {
        // t runs from 0 to 1 inclusive. With logarithmic spacing over 1e-6..1e6, t = 0.5 gives
        // 1e-6 * 1e12^0.5 = 1.0, so the values are evenly spread in decades.
        const float t = (float) i / (float) (blockSize - 1);
        v[i] = logarithmic ? low * std::pow(high / low, t) : low + (high - low) * t;
    }
    return v;
}

void setCounters(benchmark::State& state)
{
    state.SetItemsProcessed((int64_t) state.iterations() * (int64_t) blockSize);
    // The library multiplies this value by the iteration count, divides by elapsed time and then
    // inverts the result, giving time per element.
    state.counters["ns_per_element"] = benchmark::Counter((double) blockSize,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times an operation that writes one block, called as write(out).
template <class Write>
void timeBlock(benchmark::State& state, Write write)
{
    KrelixDSP::ScopedFlushDenormals noDenormals;
    std::vector<float> out(blockSize);
    for (auto _ : state)
    {
        write(out.data());
        // Both calls keep the block's writes from being dropped as unused.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setCounters(state);
}

using Unary = void (*)(const float*, float*, size_t);

void runUnary(benchmark::State& state, const std::vector<float>& input, const std::function<void(const float*, float*, size_t)>& f)
{
    // The std::function adds one indirect call per block, not per element, since f handles the
    // whole block.
    timeBlock(state, [&](float* out) { f(input.data(), out, blockSize); });
}

// The function is a template argument, so each instantiation calls one fixed function per element.
template <float (*F)(float)>
void stdLoop(const float* a, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = F(a[i]);
}

// Named wrappers select the float overloads, which gives stdLoop one unambiguous function address.
float stdCos(float x) { return std::cos(x); }
float stdSin(float x) { return std::sin(x); }
float stdTanh(float x) { return std::tanh(x); }
float stdAtan(float x) { return std::atan(x); }
float stdExp(float x) { return std::exp(x); }
float stdLog(float x) { return std::log(x); }
float stdLog10(float x) { return std::log10(x); }
float stdSqrt(float x) { return std::sqrt(x); }

struct UnaryCase
{
    const char* name;
    std::vector<float> input;
    Unary stdVersion;
    // A pointer to a VectorKernels member; set->*kernel picks that set's version of the function.
    Unary VectorKernels::*kernel;
};

struct PowCase
{
    const char* name;
    float exponent;
};

void registerAll()
{
    // These are static because the registered lambdas keep references to each case, to bases and
    // to the exponent buffers after registerAll returns.
    static const std::vector<UnaryCase> unaryCases = {
        { "cos", spread(-6.2831853f, 6.2831853f), stdLoop<stdCos>, &VectorKernels::cos },
        { "sin", spread(-6.2831853f, 6.2831853f), stdLoop<stdSin>, &VectorKernels::sin },
        { "tanh", spread(-20.0f, 20.0f), stdLoop<stdTanh>, &VectorKernels::tanh },
        { "atan", spread(-20.0f, 20.0f), stdLoop<stdAtan>, &VectorKernels::atan },
        { "exp", spread(-100.0f, 10.0f), stdLoop<stdExp>, &VectorKernels::exp },
        { "log", spread(1e-6f, 1e6f, true), stdLoop<stdLog>, &VectorKernels::log },
        { "log_ten", spread(1e-6f, 1e6f, true), stdLoop<stdLog10>, &VectorKernels::log_ten },
        { "squareRoot", spread(0.0f, 1e3f), stdLoop<stdSqrt>, &VectorKernels::squareRoot },
    };
    static const std::vector<float> bases = spread(0.0f, 1e3f);
    static const std::vector<PowCase> powCases = { { "pow_s(1/3)", 0.33333334f }, { "pow_s(2)", 2.0f }, { "pow_s(3)", 3.0f } };

    // The active set always comes first. AVX2 and SSE2 are added only when present and not already
    // the active set; for example, if AVX2 is active, only SSE2 is added.
    std::vector<const VectorKernels*> sets = { &VectorKernels::active() };
    for (const VectorKernels* set : { VectorKernels::avx2(), VectorKernels::sse2() })
        if (set != nullptr && set != sets.front())
            sets.push_back(set);

    for (const UnaryCase& c : unaryCases)
    {
        benchmark::RegisterBenchmark((std::string(c.name) + "/std").c_str(),
            [&c](benchmark::State& s) { runUnary(s, c.input, c.stdVersion); });
        for (const VectorKernels* set : sets)
            benchmark::RegisterBenchmark((std::string(c.name) + "/" + set->name).c_str(),
                [&c, set](benchmark::State& s) { runUnary(s, c.input, set->*c.kernel); });
    }

    for (const PowCase& c : powCases)
    {
        // The exponent is copied so that each lambda captures it by value.
        const float e = c.exponent;
        benchmark::RegisterBenchmark((std::string(c.name) + "/std").c_str(), [e](benchmark::State& s) {
            runUnary(s, bases, [e](const float* a, float* out, size_t n) {
                for (size_t i = 0; i < n; ++i)
                    out[i] = std::pow(a[i], e);
            });
        });
        for (const VectorKernels* set : sets)
            benchmark::RegisterBenchmark((std::string(c.name) + "/" + set->name).c_str(), [e, set](benchmark::State& s) {
                runUnary(s, bases, [e, set](const float* a, float* out, size_t n) { set->pow_s(a, e, out, n); });
            });
    }

    // pow with an exponent buffer, as the waveshaper's power curve uses it (exponents 0.25..1).
    static const std::vector<float> exponents = spread(0.25f, 1.0f);
    static const std::vector<float> unitBases = spread(0.0f, 1.0f);
    benchmark::RegisterBenchmark("pow(buffer)/std", [](benchmark::State& s) {
        runUnary(s, unitBases, [](const float* a, float* out, size_t n) {
            for (size_t i = 0; i < n; ++i)
                out[i] = std::pow(a[i], exponents[i]);
        });
    });
    for (const VectorKernels* set : sets)
        benchmark::RegisterBenchmark((std::string("pow(buffer)/") + set->name).c_str(), [set](benchmark::State& s) {
            runUnary(s, unitBases, [set](const float* a, float* out, size_t n) { set->pow(a, exponents.data(), out, n); });
        });
}

// Initializing this namespace-scope constant runs registerAll during static initialization,
// alongside the BENCHMARK macro registrations.
const bool registered = (registerAll(), true);

void biquadPerSample(benchmark::State& state)
{
    const std::vector<float> input = spread(-1.0f, 1.0f);
    // A resonant low-pass near 1 kHz at 48 kHz.
    const float coefficients[5] = { 0.00391613f, 0.00783225f, 0.00391613f, -1.8153197f, 0.83098421f };
    // One filter state serves every iteration and is destroyed after timing ends.
    AccelerateBiquadState* biquadState = SignalProcessing::biquad_createState();
    timeBlock(state, [&](float* out) { SignalProcessing::biquad(input.data(), coefficients, out, blockSize, biquadState); });
    SignalProcessing::biquad_destroyState(biquadState);
}
BENCHMARK(biquadPerSample);

void mulAdd(benchmark::State& state)
{
    const std::vector<float> a = spread(-1.0f, 1.0f), b = spread(0.0f, 2.0f), c = spread(-3.0f, 3.0f);
    timeBlock(state, [&](float* out) { SignalProcessing::mul_add(a.data(), b.data(), c.data(), out, blockSize); });
}
BENCHMARK(mulAdd);

void clip(benchmark::State& state)
{
    const std::vector<float> a = spread(-2.0f, 2.0f);
    // Inputs spread evenly over -2..2, so the outer half of the elements fall outside -1..1.
    timeBlock(state, [&](float* out) { SignalProcessing::clip(a.data(), -1.0f, 1.0f, out, blockSize); });
}
BENCHMARK(clip);

void ramp(benchmark::State& state)
{
    timeBlock(state, [](float* out) { SignalProcessing::ramp(0.25f, 1e-4f, out, blockSize); });
}
BENCHMARK(ramp);

void tableRead(benchmark::State& state)
{
    const std::vector<float> table = spread(-1.0f, 1.0f);
    // The index step is just over 1 per element, starting at -10, so the first and last few reads
    // fall outside the table's 0..size-1 range.
    const std::vector<float> indices = spread(-10.0f, (float) blockSize + 10.0f);
    timeBlock(state, [&](float* out) {
        SignalProcessing::tableRead(indices.data(), table.data(), table.size(), out, blockSize);
    });
}
BENCHMARK(tableRead);
} // namespace
