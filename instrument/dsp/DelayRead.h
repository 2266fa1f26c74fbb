#pragma once

#include <cstdint>
#include <memory>

class DelayWrite;

// The fractional read tap of one channel: a four-point cubic (third-order Lagrange) read of a
// DelayWrite ring. A requested delay of d samples arrives d + 65 samples after the input: the
// newest point lies 64 samples behind the write position, so a chunk of up to 64 frames written
// after the read never overtakes it.
class DelayRead
{
public:
    DelayRead();

    void init(float newSampleRate);

    // Reads `frames` samples (at most 4096) at per-sample delays given in seconds and advances
    // the read position by `frames`.
    void process(const float* delaySeconds, float* out, const DelayWrite& ring, unsigned long frames);

    // The longest delay in samples for a read of `frames` frames: every one of the four points
    // stays inside the ring's history, at most `size` samples behind the write position.
    static float longestDelaySamples(int32_t ringSize, unsigned long frames);

    int32_t readPosition = 4;
    int32_t interpolation = 2; // the four-point cubic read, the only mode
    float sampleRate = 44100.0f;
    float minimumDelaySamples = 64.0f;

private:
    std::unique_ptr<float[]> delaySamples; // the delay in samples, then its fractional part
    std::unique_ptr<float[]> indices;
    std::unique_ptr<float[]> offsets;      // 64 - i at index i
    std::unique_ptr<float[]> coefficient;  // (1 - f) / 6
    std::unique_ptr<float[]> neighbours[4];
    std::unique_ptr<float[]> partial[2];
};
