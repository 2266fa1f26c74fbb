#include "instrument/dsp/DelayRead.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "instrument/dsp/DelayWrite.h"

namespace
{
using SP = SignalProcessing;
constexpr size_t blockSize = SignalProcessing::maxFrames;

std::unique_ptr<float[]> block() { return std::unique_ptr<float[]>(new float[blockSize]()); }
} // namespace

DelayRead::DelayRead()
    : delaySamples(block()), indices(block()), offsets(block()), coefficient(block()),
      neighbours { block(), block(), block(), block() }, partial { block(), block() }
{
    SP::ramp(64.0f, -1.0f, offsets.get(), blockSize);
}

void DelayRead::init(float newSampleRate)
{
    sampleRate = newSampleRate;
    readPosition = 4;
}

float DelayRead::longestDelaySamples(int32_t ringSize, unsigned long frames)
{
    // The oldest point of frame 0 lies k + 67 samples back. For whole-block reads longer than 67
    // frames the block length is the tighter bound.
    return (float) (ringSize - (int32_t) std::max<unsigned long>(frames, 67));
}

void DelayRead::process(const float* delaySeconds, float* out, const DelayWrite& ring, unsigned long frames)
{
    const size_t n = frames;
    const int32_t S = ring.size;
    float* d = delaySamples.get();
    float* r = indices.get();
    float* c = coefficient.get();
    float* yNewer = neighbours[0].get(); // y-1
    float* y0 = neighbours[1].get();
    float* y1 = neighbours[2].get();
    float* y2 = neighbours[3].get();
    float* a = partial[0].get();
    float* b = partial[1].get();

    SP::mul_s(delaySeconds, sampleRate, d, n);
    const float longest = longestDelaySamples(S, frames);
    SP::clip(d, std::min(std::max(minimumDelaySamples, 0.0f), longest), longest, d, n);

    // r = P - (k + 64 - i), wrapped up by S where it falls below the ring's first position.
    SP::truncToInt(d, r, n);
    SP::sub(d, r, d, n); // d now holds the fraction f
    SP::add(r, offsets.get(), r, n);
    SP::add_s(r, -(float) readPosition, r, n);          // -r
    SP::booleanLimit(r, -3.5f, (float) S, a, n);         // S where r < 4, else 0
    SP::sub(a, r, r, n);

    const float* table = ring.buffer.get();
    const size_t tableLength = (size_t) ring.allocatedSamples;
    SP::tableRead(r, table, tableLength, yNewer, n);
    SP::add_s(r, -1.0f, r, n);
    SP::tableRead(r, table, tableLength, y0, n);
    SP::add_s(r, -1.0f, r, n);
    SP::tableRead(r, table, tableLength, y1, n);
    SP::add_s(r, -1.0f, r, n);
    SP::tableRead(r, table, tableLength, y2, n);

    // out = y0 + f((y1 - y0) - c((2 y-1 - 3 y0 + y2) + f((y2 - y-1) - 3 (y1 - y0))))
    SP::mul_s_add_s(d, -1.0f / 6.0f, 1.0f / 6.0f, c, n);
    SP::sub(y1, y0, y1, n);                 // y1 - y0
    SP::sub(y2, yNewer, b, n);              // y2 - y-1
    SP::mul_s_add(y1, -3.0f, b, b, n);      // (y2 - y-1) - 3 (y1 - y0)
    SP::mul_s_add(yNewer, 2.0f, y2, a, n);  // 2 y-1 + y2
    SP::mul_s_add(y0, -3.0f, a, a, n);      // 2 y-1 - 3 y0 + y2
    SP::mul_add(d, b, a, a, n);             // ... + f (...)
    SP::mul(c, a, a, n);
    SP::sub(y1, a, a, n);                   // (y1 - y0) - c (...)
    SP::mul_add(d, a, y0, out, n);

    readPosition = (int32_t) (((int64_t) readPosition + (int64_t) frames) % S);
}
