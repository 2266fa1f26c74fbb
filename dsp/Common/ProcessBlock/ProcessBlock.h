#pragma once

#include <cstddef>

// One input of a parameters record: a block reads the per-sample buffer when useBuffer is set,
// otherwise the constant value.
struct ParameterInput
{
    float value = 0.0f;
    const float* buffer = nullptr;
    bool useBuffer = false;
    // Set by a writer that knows every sample of the buffer has the bits of `value`: a reader may
    // then work with the one value wherever that gives the bits the block would, and skip looking.
    // The buffer stays valid, so a reader that ignores this loses nothing.
    bool held = false;

    static ParameterInput fromBuffer(const float* block) noexcept { return { 0.0f, block, block != nullptr }; }
    static ParameterInput fromValue(float v) noexcept { return { v, nullptr, false }; }
    static ParameterInput fromHeldBuffer(const float* block) noexcept { return { block[0], block, true, true }; }

    float at(size_t i) const noexcept { return useBuffer ? buffer[i] : value; }
    float first() const noexcept { return useBuffer ? buffer[0] : value; }
};

// Base of every audio block. A block allocates its 4096-float scratch and state at construction,
// never in process; init may run again when the host changes the sample rate.
class ProcessBlock
{
public:
    virtual ~ProcessBlock() = default;

    virtual void init(int numChannels, double newSampleRate)
    {
        channels = numChannels;
        sampleRate = newSampleRate;
    }

    // Forgets the audio history (phases, filter states, envelope levels), keeps the settings.
    virtual void clear() = 0;

    double sampleRate = 44100.0;
    int channels = 2;
    // Samples between two refreshes of coefficients derived from per-sample parameter buffers.
    unsigned long controlBlockSize = 64;
};

// A block that processes one channel of a multi-channel signal per call, in place.
template <typename Parameters>
class MultiChannelProcessBlock : public ProcessBlock
{
public:
    virtual void process(float* buffer, unsigned long frames, unsigned long channel, Parameters parameters) = 0;
};

// A block that processes a single buffer per call, in place.
template <typename Parameters>
class MonoProcessBlock : public ProcessBlock
{
public:
    virtual void process(float* buffer, unsigned long frames, Parameters parameters) = 0;
};

// The parameters record of blocks that take no parameters (the peak meter).
struct ProcessBlockParameters
{
};
