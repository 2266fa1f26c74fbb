#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

// Plain loops the compiler vectorises; the transcendental functions are to be backed by a SIMD
// maths library.

void AccelerateBiquadState::clear() { x1 = x2 = y1 = y2 = 0.0f; }

void AccelerateBiquadState::clearBadStateValue()
{
    for (float* v : { &x1, &x2, &y1, &y2 })
    {
        const double m = std::fabs((double) *v);
        if (!(m > 1e-15 && m < 1e15))
            *v = 0.0f;
    }
}

void SignalProcessing::add(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] + b[i]; }
void SignalProcessing::add_s(const float* a, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] + s; }
void SignalProcessing::sub(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] - b[i]; }
void SignalProcessing::mul(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * b[i]; }
void SignalProcessing::mul_s(const float* a, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s; }
void SignalProcessing::add_mul(const float* a, const float* b, const float* c, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = (a[i] + b[i]) * c[i]; }
void SignalProcessing::mul_add(const float* a, const float* b, const float* c, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * b[i] + c[i]; }
void SignalProcessing::mul_s_add(const float* a, float s, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s + b[i]; }
void SignalProcessing::mul_s_add_s(const float* a, float s, float t, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s + t; }
void SignalProcessing::div(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] / b[i]; }
void SignalProcessing::div_s(const float* a, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] / s; }
void SignalProcessing::s_div(float s, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = s / b[i]; }
void SignalProcessing::powTwo(float* buffer, size_t n) { for (size_t i = 0; i < n; ++i) buffer[i] *= buffer[i]; }
void SignalProcessing::pow(float* base, const float* exponents, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::pow(base[i], exponents[i]); }
void SignalProcessing::pow_s(float* buffer, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::pow(buffer[i], s); }
void SignalProcessing::squareRoot(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::sqrt(a[i]); }
void SignalProcessing::abs(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::fabs(a[i]); }
void SignalProcessing::frac(float* buffer, size_t n) { for (size_t i = 0; i < n; ++i) buffer[i] = buffer[i] - std::trunc(buffer[i]); }
void SignalProcessing::truncToInt(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::trunc(a[i]); }
void SignalProcessing::roundToInt(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::round(a[i]); }
void SignalProcessing::clip(const float* a, float low, float high, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::min(std::max(a[i], low), high); }
void SignalProcessing::limit(const float* a, float t, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? s : -s; }
void SignalProcessing::booleanLimit(const float* a, float t, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? s : 0.0f; }
void SignalProcessing::min_compare(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::min(a[i], b[i]); }

void SignalProcessing::cos(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::cos(a[i]); }
void SignalProcessing::sin(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::sin(a[i]); }
void SignalProcessing::tanh(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::tanh(a[i]); }
void SignalProcessing::atan(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::atan(a[i]); }
void SignalProcessing::exp(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::exp(a[i]); }
void SignalProcessing::log(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::log(a[i]); }
void SignalProcessing::log_ten(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::log10(a[i]); }

void SignalProcessing::fill(float* buffer, float value, size_t n) { std::fill(buffer, buffer + n, value); }
void SignalProcessing::clear(float* buffer, size_t n) { std::fill(buffer, buffer + n, 0.0f); }
void SignalProcessing::copy(const float* a, float* out, size_t n) { if (a != out) std::copy(a, a + n, out); }
void SignalProcessing::ramp(float start, float step, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = start + (float) i * step; }

void SignalProcessing::tableRead(const float* indices, const float* table, size_t length, float* out, size_t n)
{
    if (length == 0)
        return clear(out, n);
    const float last = (float) (length - 1);
    for (size_t i = 0; i < n; ++i)
    {
        const float x = indices[i];
        if (!(x > 0.0f)) { out[i] = table[0]; continue; }
        if (x >= last) { out[i] = table[length - 1]; continue; }
        const size_t k = (size_t) x;
        const float f = x - (float) k;
        out[i] = table[k] + f * (table[k + 1] - table[k]);
    }
}

void SignalProcessing::max(const float* a, float* v, size_t n) { float m = -INFINITY; for (size_t i = 0; i < n; ++i) m = std::max(m, a[i]); *v = m; }
void SignalProcessing::min(const float* a, float* v, size_t n) { float m = INFINITY; for (size_t i = 0; i < n; ++i) m = std::min(m, a[i]); *v = m; }
void SignalProcessing::minMax(const float* a, float* lo, float* hi, size_t n) { max(a, hi, n); min(a, lo, n); }
void SignalProcessing::peak(const float* a, float* v, size_t n) { float m = 0.0f; for (size_t i = 0; i < n; ++i) m = std::max(m, std::fabs(a[i])); *v = m; }

void SignalProcessing::max_index(const float* a, float* v, size_t* index, size_t n)
{
    float m = -INFINITY;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
        if (a[i] > m) { m = a[i]; k = i; }
    *v = m;
    *index = k;
}

void SignalProcessing::zero_crossings_index(const float* a, size_t maxCount, size_t* lastIndex, size_t* count, size_t n)
{
    *lastIndex = 0;
    *count = 0;
    for (size_t i = 1; i < n && *count < maxCount; ++i)
        if (std::signbit(a[i]) != std::signbit(a[i - 1]))
        {
            ++*count;
            *lastIndex = i;
        }
}

void SignalProcessing::init() { std::srand((unsigned) std::time(nullptr)); }

AccelerateBiquadState* SignalProcessing::biquad_createState() { return new AccelerateBiquadState(); }
void SignalProcessing::biquad_destroyState(AccelerateBiquadState* state) { delete state; }

void SignalProcessing::biquad(const float* in, const float* c, float* out, size_t n, AccelerateBiquadState* s)
{
    const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    float x1 = s->x1, x2 = s->x2, y1 = s->y1, y2 = s->y2;
    for (size_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x;
        y2 = y1; y1 = y;
        out[i] = y;
    }
    s->x1 = x1; s->x2 = x2; s->y1 = y1; s->y2 = y2;
}
