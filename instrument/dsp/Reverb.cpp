#include "instrument/dsp/Reverb.h"

#include <algorithm>
#include <cmath>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

namespace KrelixDSP
{
namespace
{
std::unique_ptr<float[]> block() { return std::unique_ptr<float[]>(new float[SP::maxFrames]()); }
constexpr float linesLongestMs = 400.0f;
} // namespace

const float Reverb::delayInitTimes[Reverb::lineCount] = { 58.6435f, 69.4325f, 74.5234f, 86.1244f };

Reverb::Reverb()
    : DelayGroup<DelayLineDamped>(delayInitTimes, lineCount, linesLongestMs), decayGain(block()),
      inputs { block(), block() }, lineOut { block(), block(), block(), block() }, sum01(block()), diff01(block()),
      sum23(block()), diff23(block()), lineIn { block(), block(), block(), block() },
      lowPassed { block(), block(), block(), block() }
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
    const float g = decayGainForLength(lengthSeconds);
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

void Reverb::readLines(float* const* out, unsigned long frames, unsigned long offset)
{
    SignalProcessing::BiquadLane lanes[lineCount];
    size_t laneCount = 0;
    for (unsigned long i = 0; i < lineCount; ++i)
    {
        DelayLineDamped& line = *lines[i].line;
        float* x = out[i];
        float* low = lowPassed[i].get();
        line.read(0, lines[i].timeMs * 0.001f, x, frames);
        if (!line.lowPassLane(x, low, frames, offset, lanes[laneCount]))
        {
            SP::copy(x, low, frames);
            line.lowPass(low, frames, offset);
        }
        else
            ++laneCount;
    }
    SP::biquadLanes(lanes, laneCount, frames);
    for (unsigned long i = 0; i < lineCount; ++i)
    {
        DelayLineDamped& line = *lines[i].line;
        line.finishLowPass();
        line.blend(out[i], lowPassed[i].get(), frames, offset);
        SP::mul(out[i], decayGain.get() + offset, out[i], frames);
    }
}

void Reverb::processWriteDelayLine(unsigned long i, const float* block, unsigned long frames)
{
    lines[i].line->write(0, block, frames);
}

void Reverb::doReverb(unsigned long frames, const float* cutoff, const float* dampingPercent, const float*)
{
    for (Dly& d : lines)
    {
        SP::copy(cutoff, d.line->getDampingCutoff(), frames);
        SP::mul_s(dampingPercent, 0.01f, d.line->getDampingAmount(), frames);
    }

    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        float* out[lineCount] = { lineOut[0].get() + s, lineOut[1].get() + s, lineOut[2].get() + s,
                                  lineOut[3].get() + s };
        float* in[lineCount] = { lineIn[0].get() + s, lineIn[1].get() + s, lineIn[2].get() + s, lineIn[3].get() + s };
        float* s01 = sum01.get() + s;
        float* d01 = diff01.get() + s;
        float* s23 = sum23.get() + s;
        float* d23 = diff23.get() + s;

        readLines(out, m, s);
        SP::add(out[0], inputs[0].get() + s, out[0], m);
        if (!mono)
            SP::add(out[1], inputs[1].get() + s, out[1], m);

        SP::add(out[0], out[1], s01, m);
        SP::sub(out[0], out[1], d01, m);
        SP::add(out[2], out[3], s23, m);
        SP::sub(out[2], out[3], d23, m);

        // Left: lines 0 and 2, right: lines 1 and 3, at the output gain.
        SP::add(out[0], out[2], out[0], m);
        SP::mul_s(out[0], outputGain, out[0], m);
        SP::add(out[1], out[3], out[1], m);
        SP::mul_s(out[1], outputGain, out[1], m);

        SP::add(s01, s23, in[0], m);
        SP::add(d01, d23, in[1], m);
        SP::sub(s01, s23, in[2], m);
        SP::sub(d01, d23, in[3], m);
        for (unsigned long i = 0; i < lineCount; ++i)
            processWriteDelayLine(i, in[i], m);
    }
}
} // namespace KrelixDSP
