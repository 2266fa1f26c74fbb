#pragma once

#include <cstdint>
#include <memory>

// The circular buffer of one channel of a delay line. The ring occupies positions 4 to size + 3;
// positions 0 to 3 repeat positions size to size + 3, so a four-point read that straddles the
// wrap finds its older neighbours without a second bounds test.
class DelayWrite
{
public:
    // Sizes and zeroes the ring for the longest delay; allocates, so it belongs to preparation.
    void init(float longestDelayMs, float newSampleRate);
    void clear();

    // Appends n samples at writePosition. Any n is accepted; callers that share the ring with a
    // read tap keep n within their chunk so reads stay behind writes.
    void write(const float* samples, unsigned long n);
    // write in two steps, for a caller that works out the samples where they go: span(n), the
    // ring's next n positions where they lie side by side (null where they would wrap), and
    // advance(n) once they hold the samples.
    float* span(unsigned long n) noexcept;
    void advance(unsigned long n) noexcept;

    // Ring length in samples for a longest delay: at least the delay, a multiple of 4, plus the
    // 64 samples that the read tap keeps between its newest point and the write position.
    static int32_t ringSize(float longestDelayMs, float sampleRate);

    float sampleRate = 44100.0f;
    float maxDelayMs = 0.0f;
    int32_t size = 0;
    int32_t writePosition = 4;
    int32_t allocatedSamples = 0; // size + 4 once init has run
    std::unique_ptr<float[]> buffer;
};
