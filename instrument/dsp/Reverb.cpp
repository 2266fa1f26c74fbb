#include "instrument/dsp/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Math/Vector/WideLoop.h"

using SP = SignalProcessing;

namespace KrelixDSP
{
namespace
{
std::unique_ptr<float[]> block() { return std::unique_ptr<float[]>(new float[SP::maxFrames]()); }
constexpr float linesLongestMs = 400.0f;

// Where mixChunk's pass reads and writes; every pointer is a block of its own.
struct MixPointers
{
    const float* x[Reverb::lineCount];      // what the lines read
    const float* low[Reverb::lineCount];    // their low-passed copies
    const float* amount;                    // the damping blend
    float* in[Reverb::lineCount];           // what goes back into them
    const float* gain;                      // the decay gain
    const float* left;
    const float* right;
    float* outLeft;
    float* outRight;
};

// Each line's output blended towards its low-passed copy and scaled by the decay gain, the inputs
// added to lines 0 and 1, the outputs (left: lines 0 and 2, right: lines 1 and 3, at the output
// gain) and the Hadamard mix back into the lines: one pass with the roundings of one pass per
// step.
template <bool Mono>
[[gnu::always_inline]] inline void mix(const MixPointers& p, float g, unsigned long frames)
{
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
    for (unsigned long j = 0; j < frames; ++j)
    {
        float o[Reverb::lineCount];
        for (size_t i = 0; i < Reverb::lineCount; ++i)
        {
            const float lowMinusX = p.low[i][j] - p.x[i][j];
            const float damped = p.amount[j] * lowMinusX + p.x[i][j];
            o[i] = damped * p.gain[j];
        }
        o[0] = o[0] + p.left[j];
        if (!Mono)
            o[1] = o[1] + p.right[j];
        const float s01 = o[0] + o[1], d01 = o[0] - o[1], s23 = o[2] + o[3], d23 = o[2] - o[3];
        const float sumLeft = o[0] + o[2], sumRight = o[1] + o[3];
        p.outLeft[j] = sumLeft * g;
        p.outRight[j] = sumRight * g;
        p.in[0][j] = s01 + s23;
        p.in[1][j] = d01 + d23;
        p.in[2][j] = s01 - s23;
        p.in[3][j] = d01 - d23;
    }
}

SPRAX_WIDE_LOOP void mixMono(const MixPointers& p, float g, unsigned long frames) { mix<true>(p, g, frames); }
SPRAX_WIDE_LOOP void mixStereo(const MixPointers& p, float g, unsigned long frames) { mix<false>(p, g, frames); }
} // namespace

const float Reverb::delayInitTimes[Reverb::lineCount] = { 58.6435f, 69.4325f, 74.5234f, 86.1244f };

Reverb::Reverb()
    : DelayGroup<DelayLineDamped>(delayInitTimes, lineCount, linesLongestMs), decayGain(block()),
      inputs { block(), block() }, outputs { block(), block() },
      lineIn { block(), block(), block(), block() }, delayed { block(), block(), block(), block() },
      lowPassed { block(), block(), block(), block() }, dampingAmount(block())
{
}

Reverb::~Reverb() = default;

void Reverb::init(int numChannels, double newSampleRate)
{
    DelayGroup<DelayLineDamped>::init(1, newSampleRate);
    mono = numChannels == 1;
}

float Reverb::decayGainForLength(float lengthSeconds) const
{
    // No length (or NaN) means no tail; a negative one would make the loop grow.
    if (!(lengthSeconds > 0.0f))
        return 0.0f;
    const float g = 0.5f * std::pow(0.001f, (lines[lineCount - 1].timeMs * 0.001f) / lengthSeconds);
    return std::min(g, longestDecayGain);
}

void Reverb::rampDecayGain(float lengthSeconds, unsigned long offset, unsigned long frames)
{
    // The length is usually the one of the chunk before: its gain is kept (a power per chunk).
    uint32_t bits = 0;
    std::memcpy(&bits, &lengthSeconds, sizeof bits);
    const float longestMs = lines[lineCount - 1].timeMs;
    if (!gainForLengthKnown || bits != lengthBits || !(longestMs == lengthLineMs))
    {
        lengthGain = decayGainForLength(lengthSeconds);
        lengthBits = bits;
        lengthLineMs = longestMs;
        gainForLengthKnown = true;
    }
    const float g = lengthGain;
    float* out = decayGain.get() + offset;
    if (g == lastDecayGain || frames == 0)
    {
        SP::fill(out, g, frames);
        lastDecayGain = g;
        return;
    }
    const float step = (g - lastDecayGain) / (float) frames;
    SP::ramp(lastDecayGain, step, out, frames);
    lastDecayGain = g;
}

void Reverb::beginReverb(unsigned long frames, const float* cutoff, const float* dampingPercent)
{
    // Every line damps alike.
    dampingCutoff = cutoff;
    SP::mul_s(dampingPercent, 0.01f, dampingAmount.get(), frames);
}

size_t Reverb::readChunk(unsigned long offset, unsigned long frames, SignalProcessing::BiquadLane* lanes)
{
    size_t count = 0;
    for (unsigned long i = 0; i < lineCount; ++i)
    {
        DelayLineDamped& line = *lines[i].line;
        float* x = delayed[i].get() + offset;
        float* low = lowPassed[i].get() + offset;
        line.read(0, lines[i].timeMs * 0.001f, x, frames);
        if (line.lowPassLane(x, low, frames, dampingCutoff + offset, lanes[count]))
            ++count;
        else
        {
            SP::copy(x, low, frames);
            line.lowPass(low, frames, dampingCutoff + offset);
        }
    }
    return count;
}

void Reverb::mixChunk(unsigned long offset, unsigned long frames, float* const* in)
{
    MixPointers p;
    for (unsigned long i = 0; i < lineCount; ++i)
    {
        p.x[i] = delayed[i].get() + offset;
        p.low[i] = lowPassed[i].get() + offset;
        p.in[i] = in[i];
    }
    p.amount = dampingAmount.get() + offset;
    p.gain = decayGain.get() + offset;
    p.left = inputs[0].get() + offset;
    p.right = inputs[1].get() + offset;
    p.outLeft = outputs[0].get() + offset;
    p.outRight = outputs[1].get() + offset;
    if (mono)
        mixMono(p, outputGain, frames);
    else
        mixStereo(p, outputGain, frames);
}

void Reverb::finishLanes() noexcept
{
    for (Dly& d : lines)
        d.line->finishLowPass();
}

void Reverb::finishChunk(unsigned long offset, unsigned long frames)
{
    // What goes back into the lines goes straight there where the chunk lies side by side in them.
    float* in[lineCount];
    for (unsigned long i = 0; i < lineCount; ++i)
    {
        DelayLineDamped& line = *lines[i].line;
        in[i] = line.writeSpan(0, frames);
        if (in[i] == nullptr)
            in[i] = lineIn[i].get() + offset;
    }
    mixChunk(offset, frames, in);
    for (unsigned long i = 0; i < lineCount; ++i)
    {
        DelayLineDamped& line = *lines[i].line;
        if (in[i] == lineIn[i].get() + offset)
            line.write(0, in[i], frames);
        else
            line.advanceWrite(0, frames);
    }
}

void Reverb::doReverb(unsigned long frames, const float* cutoff, const float* dampingPercent, const float*)
{
    beginReverb(frames, cutoff, dampingPercent);
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        SignalProcessing::BiquadLane lanes[lineCount];
        SP::biquadLanes(lanes, readChunk(s, m, lanes), m);
        finishLanes();
        finishChunk(s, m);
    }
}
} // namespace KrelixDSP
