#include "instrument/dsp/DelayRead.h"

#include <algorithm>
#include <cstring>

#include "dsp/Common/Math/Vector/WideLoop.h"
#include "instrument/dsp/DelayWrite.h"

#ifdef SPRAX_WIDE_FORMS
#include <immintrin.h>

// The vectors of eight floats pass between functions of this file alone, all inlined: the warning
// that their calling convention differs with and without AVX does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace
{
// The read position advances by this much between two wraps of the read index, which keeps
// every index of a step within one ring length of the write position.
constexpr unsigned long indexStep = 64;

float clamp(float d, float shortest, float longest)
{
    return d >= shortest ? (d <= longest ? d : longest) : shortest; // NaN reads at the shortest
}

// position % S, without the division where position already lies in the ring.
int32_t wrap(int64_t position, int32_t S) { return (int32_t) (position >= 0 && position < S ? position : position % S); }

// The four taps in one pass, each product added in the order of four passes over the block: the
// newest point's, then the three older ones'.
SPRAX_WIDE_LOOP void fourTaps(const float* __restrict y, float wNewer, float w0, float w1, float w2,
                              float* __restrict out, unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i)
    {
        float o = y[i] * wNewer;
        o = y[i - 1] * w0 + o;
        o = y[i - 2] * w1 + o;
        out[i] = y[i - 3] * w2 + o;
    }
}
// A moving delay needs its own four points per sample: they lie side by side in the ring, so each
// sample's four are one load, and four samples' loads turned about give each point of the four
// samples in one vector. The arithmetic is the one-sample form's, operation for operation.
typedef float Floats4 __attribute__((vector_size(16)));
typedef int32_t Ints4 __attribute__((vector_size(16)));

inline Floats4 load4(const float* p)
{
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class F>
[[gnu::always_inline]] inline F lagrange(F f, F t0, F t1, F t2, F t3)
{
    // The weights computed beside the loads rather than after them.
    const F g = f * (1.0f - f) * (1.0f / 6.0f);
    return g * (f - 2.0f) * t0 + (1.0f - f + 3.0f * g * (1.0f - f)) * t1 + (f + 3.0f * g * f) * t2 - g * (1.0f + f) * t3;
}

// Samples from i on, four at a time and then one at a time.
[[gnu::always_inline]] inline void readMovingFrom(unsigned long i, const float* __restrict delaySeconds, float rate,
                                                  float* __restrict out, const float* __restrict table, int32_t S,
                                                  int32_t base, unsigned long frames, float shortest, float longest)
{
    for (; i + 4 <= frames; i += 4)
    {
        const Floats4 scaled = load4(delaySeconds + i) * rate;
        const Floats4 upper = scaled <= longest ? scaled : longest;
        const Floats4 d = scaled >= shortest ? upper : shortest; // NaN reads at the shortest
        const Ints4 k = __builtin_convertvector(d, Ints4);
        const Floats4 f = d - __builtin_convertvector(k, Floats4);
        Ints4 r = (Ints4 { 0, 1, 2, 3 } + (base + (int32_t) i)) - k;
        r += (r < 4) & S;
        // Each sample's points from the oldest, table[r - 3], to the newest, table[r].
        const Floats4 p0 = load4(table + r[0] - 3), p1 = load4(table + r[1] - 3), p2 = load4(table + r[2] - 3),
                      p3 = load4(table + r[3] - 3);
        const Floats4 a = __builtin_shufflevector(p0, p1, 0, 4, 1, 5), b = __builtin_shufflevector(p0, p1, 2, 6, 3, 7);
        const Floats4 c = __builtin_shufflevector(p2, p3, 0, 4, 1, 5), e = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);
        const Floats4 t3 = __builtin_shufflevector(a, c, 0, 1, 4, 5), t2 = __builtin_shufflevector(a, c, 2, 3, 6, 7);
        const Floats4 t1 = __builtin_shufflevector(b, e, 0, 1, 4, 5), t0 = __builtin_shufflevector(b, e, 2, 3, 6, 7);
        const Floats4 y = lagrange(f, t0, t1, t2, t3);
        std::memcpy(out + i, &y, sizeof y);
    }
    for (; i < frames; ++i)
    {
        const float d = clamp(delaySeconds[i] * rate, shortest, longest);
        const int32_t k = (int32_t) d;
        const float f = d - (float) k;
        int32_t r = base + (int32_t) i - k;
        r += r < 4 ? S : 0;
        out[i] = lagrange(f, table[r], table[r - 1], table[r - 2], table[r - 3]);
    }
}

#ifdef SPRAX_WIDE_FORMS
typedef float Floats8 __attribute__((vector_size(32)));
typedef int32_t Ints8 __attribute__((vector_size(32)));

// The four points of two samples, one in each half.
__attribute__((target("avx2"), always_inline)) inline __m256 points(const float* table, int32_t low, int32_t high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(table + low - 3)), _mm_loadu_ps(table + high - 3), 1);
}

// Eight samples at a time: two samples' loads side by side in each AVX register, turned about
// within its halves.
SPRAX_WIDE_FORM void readMovingPoints(const float* __restrict delaySeconds, float rate, float* __restrict out,
                                      const float* __restrict table, int32_t S, int32_t base, unsigned long frames,
                                      float shortest, float longest)
{
    unsigned long i = 0;
    for (; i + 8 <= frames; i += 8)
    {
        Floats8 seconds;
        std::memcpy(&seconds, delaySeconds + i, sizeof seconds);
        const Floats8 scaled = seconds * rate;
        const Floats8 upper = scaled <= longest ? scaled : longest;
        const Floats8 d = scaled >= shortest ? upper : shortest; // NaN reads at the shortest
        const Ints8 k = __builtin_convertvector(d, Ints8);
        const Floats8 f = d - __builtin_convertvector(k, Floats8);
        Ints8 r = (Ints8 { 0, 1, 2, 3, 4, 5, 6, 7 } + (base + (int32_t) i)) - k;
        r += (r < 4) & S;
        const __m256 q0 = points(table, r[0], r[4]), q1 = points(table, r[1], r[5]);
        const __m256 q2 = points(table, r[2], r[6]), q3 = points(table, r[3], r[7]);
        const __m256 a = _mm256_unpacklo_ps(q0, q1), b = _mm256_unpackhi_ps(q0, q1);
        const __m256 c = _mm256_unpacklo_ps(q2, q3), e = _mm256_unpackhi_ps(q2, q3);
        const Floats8 t3 = _mm256_shuffle_ps(a, c, _MM_SHUFFLE(1, 0, 1, 0));
        const Floats8 t2 = _mm256_shuffle_ps(a, c, _MM_SHUFFLE(3, 2, 3, 2));
        const Floats8 t1 = _mm256_shuffle_ps(b, e, _MM_SHUFFLE(1, 0, 1, 0));
        const Floats8 t0 = _mm256_shuffle_ps(b, e, _MM_SHUFFLE(3, 2, 3, 2));
        const Floats8 y = lagrange(f, t0, t1, t2, t3);
        std::memcpy(out + i, &y, sizeof y);
    }
    readMovingFrom(i, delaySeconds, rate, out, table, S, base, frames, shortest, longest);
}
SPRAX_BASELINE_FORM
#endif
void readMovingPoints(const float* __restrict delaySeconds, float rate, float* __restrict out,
                      const float* __restrict table, int32_t S, int32_t base, unsigned long frames, float shortest,
                      float longest)
{
    readMovingFrom(0, delaySeconds, rate, out, table, S, base, frames, shortest, longest);
}
} // namespace

void DelayRead::init(float newSampleRate)
{
    sampleRate = newSampleRate;
    readPosition = 4;
}

float DelayRead::longestDelaySamples(int32_t ringSize, unsigned long frames)
{
    // The oldest point of frame 0 lies k + 67 samples back. For whole-block reads longer than 67
    // frames the block length is the tighter bound, down to no delay at all for reads longer than
    // the ring.
    return (float) std::max<int64_t>(0, (int64_t) ringSize - (int64_t) std::max<unsigned long>(frames, 67));
}

void DelayRead::process(const float* delaySeconds, float* out, const DelayWrite& ring, unsigned long frames)
{
    const int32_t S = ring.size;
    const float longest = longestDelaySamples(S, frames);
    const float shortest = std::min(std::max(minimumDelaySamples, 0.0f), longest);
    for (unsigned long start = 0; start < frames; start += indexStep)
    {
        // Read index of frame i of this step, before wrapping: base + i - k.
        const int32_t base = wrap((int64_t) readPosition + (int64_t) start, S) - 64;
        readMoving(delaySeconds + start, out + start, ring.buffer.get(), S, base, std::min(frames - start, indexStep),
                   shortest, longest);
    }
    readPosition = wrap((int64_t) readPosition + (int64_t) frames, S);
}

void DelayRead::process(float delaySeconds, float* out, const DelayWrite& ring, unsigned long frames)
{
    const int32_t S = ring.size;
    const float longest = longestDelaySamples(S, frames);
    const float d = clamp(delaySeconds * sampleRate, std::min(std::max(minimumDelaySamples, 0.0f), longest), longest);
    // A steady delay is usually the one of the call before (the same bits: -0 is not 0 here).
    uint32_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    if (!steadyTaps.valid || bits != steadyTaps.delayBits)
    {
        const int32_t k = (int32_t) d;
        const float f = d - (float) k;
        const float c = (1.0f - f) * (1.0f / 6.0f);
        // The Lagrange weights of y-1, y0, y1, y2 at fraction f.
        steadyTaps = { true, bits, k, f * c * (f - 2.0f), 1.0f - f + 3.0f * f * c * (1.0f - f), f + 3.0f * f * f * c,
                       -f * c * (1.0f + f) };
    }
    for (unsigned long start = 0; start < frames; start += indexStep)
    {
        const int32_t base = wrap((int64_t) readPosition + (int64_t) start, S) - 64;
        readSteady(out + start, ring.buffer.get(), S, base, std::min(frames - start, indexStep));
    }
    readPosition = wrap((int64_t) readPosition + (int64_t) frames, S);
}

// A steady delay makes the read a four-tap filter over consecutive ring positions, with one
// break where the index wraps.
void DelayRead::readSteady(float* out, const float* table, int32_t S, int32_t base, unsigned long frames)
{
    const Taps& t = steadyTaps;
    int32_t first = base - t.k;
    unsigned long done = 0;
    while (done < frames)
    {
        // Indices below 4 read one ring length further on; the run ends where they reach 4.
        const int32_t position = first < 4 ? first + S : first;
        const unsigned long run =
            first < 4 ? std::min<unsigned long>(frames - done, (unsigned long) (4 - first)) : frames - done;
        fourTaps(table + position, t.wNewer, t.w0, t.w1, t.w2, out + done, run);
        first += (int32_t) run;
        done += run;
    }
}

void DelayRead::readMoving(const float* delaySeconds, float* out, const float* table, int32_t S, int32_t base,
                           unsigned long frames, float shortest, float longest)
{
    readMovingPoints(delaySeconds, sampleRate, out, table, S, base, frames, shortest, longest);
}
