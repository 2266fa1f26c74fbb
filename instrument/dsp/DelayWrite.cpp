#include "instrument/dsp/DelayWrite.h"

#include <algorithm>
#include <cstring>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

int32_t DelayWrite::ringSize(float longestDelayMs, float rate)
{
    const float samples = longestDelayMs * rate * 0.001f;
    int32_t n = samples >= 2.0f ? std::max(1, (int32_t) samples) : 1;
    n = (n + 3) / 4 * 4;
    return n + 64;
}

void DelayWrite::init(float longestDelayMs, float newSampleRate)
{
    sampleRate = newSampleRate;
    maxDelayMs = longestDelayMs;
    size = ringSize(longestDelayMs, newSampleRate);
    allocatedSamples = size + 4;
    buffer.reset(new float[(size_t) allocatedSamples]());
    writePosition = 4;
}

void DelayWrite::clear()
{
    if (buffer)
        SignalProcessing::clear(buffer.get(), (size_t) allocatedSamples);
}

void DelayWrite::write(const float* samples, unsigned long n)
{
    const int32_t end = size + 4;
    while (n > 0)
    {
        const unsigned long m = std::min<unsigned long>(n, (unsigned long) (end - writePosition));
        // The effects write in chunks of 64: a copy of known length is a few moves in place of a
        // call.
        if (m == 64)
            std::memcpy(buffer.get() + writePosition, samples, 64 * sizeof(float));
        else
            SignalProcessing::copy(samples, buffer.get() + writePosition, m);
        // The guards follow every write that touches the ring's last four positions, not only the
        // wrapping ones: a read can need them before the next wrap.
        if (writePosition + (int32_t) m > size)
            SignalProcessing::copy(buffer.get() + size, buffer.get(), 4);
        writePosition += (int32_t) m;
        samples += m;
        n -= m;
        if (writePosition == end)
            writePosition = 4;
    }
}

float* DelayWrite::span(unsigned long n) noexcept
{
    return (int64_t) writePosition + (int64_t) n <= (int64_t) size + 4 ? buffer.get() + writePosition : nullptr;
}

void DelayWrite::advance(unsigned long n) noexcept
{
    // write's steps after its copy, for a span that needs no second part.
    if (writePosition + (int32_t) n > size)
        SignalProcessing::copy(buffer.get() + size, buffer.get(), 4);
    writePosition += (int32_t) n;
    if (writePosition == size + 4)
        writePosition = 4;
}
