#pragma once

#include <cstdint>

class DelayWrite;

// The fractional read tap of one channel: a four-point cubic (third-order Lagrange) read of a
// DelayWrite ring. A requested delay of d samples arrives d + 65 samples after the input: the
// newest point lies 64 samples behind the write position, so a chunk of up to 64 frames written
// after the read never overtakes it.
class DelayRead
{
public:
    void init(float newSampleRate);

    // Reads `frames` samples (at most 4096) at per-sample delays given in seconds and advances
    // the read position by `frames`.
    void process(const float* delaySeconds, float* out, const DelayWrite& ring, unsigned long frames);
    // The same at one delay for the whole call: a four-tap filter over the ring, much cheaper.
    // Callers whose delay block is steady take this form.
    void process(float delaySeconds, float* out, const DelayWrite& ring, unsigned long frames);

    // The longest delay in samples for a read of `frames` frames: every one of the four points
    // stays inside the ring's history, at most `size` samples behind the write position.
    static float longestDelaySamples(int32_t ringSize, unsigned long frames);

    int32_t readPosition = 4;
    float sampleRate = 44100.0f;
    float minimumDelaySamples = 64.0f;

private:
    // The taps of a steady delay (the bits of its length in samples): k whole samples and the
    // Lagrange weights.
    struct Taps
    {
        bool valid = false;
        uint32_t delayBits = 0;
        int32_t k = 0;
        float wNewer = 0.0f, w0 = 0.0f, w1 = 0.0f, w2 = 0.0f;
    };

    void readSteady(float* out, const float* table, int32_t ringSize, int32_t first, unsigned long frames);
    void readMoving(const float* delaySeconds, float* out, const float* table, int32_t ringSize, int32_t base,
                    unsigned long frames, float shortest, float longest);

    Taps steadyTaps;
};
