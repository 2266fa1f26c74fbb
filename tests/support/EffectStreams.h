#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "dsp/Common/ProcessBlock/ProcessBlock.h"
#include "support/SoundHash.h"
#include "support/TestSignals.h"

// Streams through the effects for the tests of their exact samples; free of the test framework.
// A stream is two seconds at 48 kHz of stereo noise, then silence for the tails, then an impulse,
// cut into blocks of changing sizes as hosts cut them, with settings that hold, glide and jump.

// One setting over the stream: `from` up to sample `start`, a glide to `to` ending at `end`, then
// `to`; or, with steps, a jump every `steps` samples through from, from + step, from + 2 step,
// and back after four.
struct Glide
{
    float from = 0.0f, to = 0.0f;
    size_t start = 0, end = 0; // end 0: holds `from` throughout
    size_t steps = 0;
    float step = 0.0f;

    float at(size_t i) const
    {
        if (steps > 0)
            return from + step * (float) ((i / steps) % 4);
        if (end == 0 || i < start)
            return from;
        if (i >= end)
            return to;
        return from + (to - from) * (float) (i - start) / (float) (end - start);
    }
    bool moves() const { return end > 0 || steps > 0; }
};

inline Glide holding(float value) { return Glide { value, value }; }
inline Glide gliding(float from, float to, size_t start, size_t end) { return Glide { from, to, start, end }; }
inline Glide stepping(float from, float step, size_t every) { return Glide { from, from, 0, 0, every, step }; }

// How the kernel hands a setting over: a block, marked held where it holds one value (a ramp at
// rest), or a bare value where the caller has no block.
enum class Handing
{
    Blocks,
    Held,
    Values,
};

// The blocks of a stream's settings for one call.
class SettingBlocks
{
public:
    explicit SettingBlocks(size_t count) : blocks(count, std::vector<float>(4096)) {}

    ParameterInput input(size_t index, const Glide& g, size_t position, size_t frames, Handing handing)
    {
        std::vector<float>& b = blocks[index];
        for (size_t i = 0; i < frames; ++i)
            b[i] = g.at(position + i);
        if (handing == Handing::Values && !g.moves())
            return ParameterInput::fromValue(g.from);
        bool held = handing != Handing::Blocks;
        for (size_t i = 1; i < frames && held; ++i)
            held = std::memcmp(&b[i], &b[0], sizeof(float)) == 0;
        return held ? ParameterInput::fromHeldBuffer(b.data()) : ParameterInput::fromBuffer(b.data());
    }

private:
    std::vector<std::vector<float>> blocks;
};

struct EffectStream
{
    static constexpr size_t frames = 96000;
    Stereo signal { noise(frames, 21), noise(frames, 22) };

    EffectStream()
    {
        for (size_t i = frames / 2; i < frames; ++i)
            signal.left[i] = signal.right[i] = 0.0f;
        signal.left[frames * 3 / 4] = 1.0f;
    }

    // Block sizes a host might use, in turn: single samples, odd lengths, more than a control
    // block, a large block.
    static size_t blockAt(size_t call)
    {
        static const size_t sizes[] = { 128, 37, 1, 64, 200, 129, 63, 512, 3, 1000 };
        return sizes[call % (sizeof sizes / sizeof sizes[0])];
    }

    // render(left, right, position, frames) for each block in turn.
    void run(const std::function<void(float*, float*, size_t, size_t)>& render)
    {
        for (size_t position = 0, call = 0; position < frames; ++call)
        {
            const size_t n = std::min(blockAt(call), frames - position);
            render(signal.left.data() + position, signal.right.data() + position, position, n);
            position += n;
        }
    }

    // Both channels' bits (SoundHash), left then right.
    uint64_t hash() const
    {
        SoundHash h;
        h.add(signal.left);
        h.add(signal.right);
        return h.value;
    }
};

// Both channels of a block through an effect as the kernel hands them: in one call where the
// effect takes the pair, otherwise channel 0 and then channel 1.
template <class Effect, class Parameters>
auto processStereo(Effect& effect, float* const* channels, unsigned long frames, const Parameters& p, int)
    -> decltype(effect.processChannels(channels, frames, p), void())
{
    effect.processChannels(channels, frames, p);
}

template <class Effect, class Parameters>
void processStereo(Effect& effect, float* const* channels, unsigned long frames, const Parameters& p, long)
{
    effect.process(channels[0], frames, 0, p);
    effect.process(channels[1], frames, 1, p);
}
