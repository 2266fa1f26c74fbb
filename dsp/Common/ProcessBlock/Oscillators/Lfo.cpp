#include "dsp/Common/ProcessBlock/Oscillators/Lfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/Common/Assert.h"
#include "dsp/Common/Math/PhaseRamp.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

namespace
{
constexpr float twoPi = 6.28318548f;
constexpr float halfPi = 1.57079633f;

const BiquadFilterParameters smoothingDesign { ParameterInput::fromValue(100.0f), ParameterInput::fromValue(-3.0f),
                                               ParameterInput::fromValue(0.0f) };

// Uniform in [-1, 1).
float drawBipolar(RandomGenerator& random) noexcept
{
    return 2.0f * ((float) random.next() * 4.656612873e-10f) - 1.0f;
}
} // namespace

Lfo::Lfo()
    : phaseCopy(new float[SP::maxFrames]()),
      amountBlock(new float[SP::maxFrames]()),
      scratch(new float[SP::maxFrames]()),
      secondChannelSteps(new float[SP::maxFrames]()),
      smoothingFilter(BiquadFilterType::LowPass, 1, 1)
{
    // Usable before the owner's init, at the base's defaults.
    smoothingFilter.init(channels, sampleRate);
    smoothingFilter.controlBlockSize = SP::maxFrames;
}

Lfo::~Lfo() = default;

void Lfo::init(int numChannels, double newSampleRate)
{
    SPRAX_REQUIRE(numChannels >= 1 && numChannels <= 2, "Lfo renders one or two channels.");
    ProcessBlock::init(numChannels, newSampleRate);
    clear();
    smoothingFilter.init(numChannels, newSampleRate);
    smoothingFilter.controlBlockSize = SP::maxFrames;
}

void Lfo::clear()
{
    phase = 0.0;
    randomElapsed = 99999.0f;
    randomValues[0] = randomValues[1] = 0.0f;
    holdArmed[0] = holdArmed[1] = false;
    heldValues[0] = heldValues[1] = 0.0f;
    smoothingFilter.clear();
}

void Lfo::processContext(MusicalContextStruct context, TransportStateStruct transport, unsigned long offset)
{
    // A host that reports no tempo would make the period a division by zero.
    const float reported = (float) context.bpm;
    if (reported > 0.0f && std::isfinite(reported))
        tempo = reported;
    beatPosition = transport.ppqPosition + (double) offset * (double) (tempo / 60.0f) / sampleRate;
    playing = transport.isPlaying;
}

void Lfo::process(float* out, unsigned long frames, unsigned long channel, LfoParameters p, const float* trigger)
{
    SPRAX_REQUIRE(channel < (unsigned long) channels, "Lfo channel out of range.");
    render(out, frames, frames, channel, p, trigger);
}

void Lfo::processFirst(float* out, unsigned long frames, LfoParameters p, const float* trigger)
{
    SPRAX_REQUIRE(channels == 1, "Only a one-channel Lfo renders its first sample alone.");
    // The smoothing filter's state depends on every sample.
    render(out, frames, smoothing ? frames : 1, 0, p, trigger);
}

void Lfo::render(float* out, unsigned long frames, unsigned long written, unsigned long channel,
                 const LfoParameters& p, const float* trigger)
{
    if (frames == 0)
        return;
    // Every step below works sample by sample, so the first samples come out as in a whole block;
    // the state runs on over all frames.
    if (mode == Synced && playing)
        processSynced(out, frames, written, channel, p);
    else
    {
        const float f = p.stereoOffset != nullptr ? p.stereoOffset[0] : 0.0f;
        const bool offset = p.stereoOffset != nullptr && ((channel != 0 && f >= 0.0f) || (channel == 0 && f < 0.0f));
        // The following channel reads the leading one's phase where it was kept, offset on the way.
        const float* phase = out;
        if (channel == 0)
            processFreePhase(out, frames, written, p, trigger);
        else if (offset)
            phase = phaseCopy.get();
        else
            SP::copy(phaseCopy.get(), out, written);
        if (offset)
            SP::add_add_s_frac(phase, p.stereoOffset, 1.0f, out, written);
        applyFreeWaveform(out, written, channel);
    }

    if (p.amount != nullptr)
    {
        SP::mul_s(p.amount, 0.01f, amountBlock.get(), written);
        if (squareAmount)
            SP::powTwo(amountBlock.get(), written);
        SP::mul(out, amountBlock.get(), out, written);
    }
    if (smoothing)
        smoothingFilter.process(out, frames, channel, smoothingDesign);
}

void Lfo::processSynced(float* out, unsigned long frames, unsigned long written, unsigned long channel,
                        const LfoParameters& p)
{
    float period = syncRatio * beatsPerWholeNote; // beats
    if (shape == RandomSteps)
        period *= 0.5f;
    const float beatsPerSample = (1.0f / (60.0f / tempo)) * (1.0f / (float) sampleRate);

    // The position is reduced to one period in double precision first: taken whole into single
    // precision, an hour into a song at 120 bpm it would advance in steps of about 11 samples.
    float start = (float) std::fmod(beatPosition, (double) period);
    // The following channel lags by |stereo offset| periods: channel 1 for a positive offset,
    // channel 0 for a negative one.
    const float f = p.stereoOffset != nullptr ? p.stereoOffset[0] : 0.0f;
    if (f >= 0.0f && channel == 1)
        start -= f * period;
    else if (f < 0.0f && channel == 0)
        start += f * period;

    // The random steps' holds follow every sample; the other shapes keep nothing between samples.
    if (shape != RandomSteps)
        frames = written;
    float* cycle = scratch.get(); // position within the period, beats
    // The positions first, in passes that vectorise: fmod, which hands back a position already
    // inside the period as it is, runs only for the others.
    // A block is at most SignalProcessing::maxFrames long: a 32-bit index converts exactly, and
    // in the vector registers.
    const int32_t count = (int32_t) frames;
    if (p.phaseOffset != nullptr)
        for (int32_t i = 0; i < count; ++i)
            cycle[i] = p.phaseOffset[i] / 100.0f * period + ((float) i * beatsPerSample + start);
    else
        for (int32_t i = 0; i < count; ++i)
            cycle[i] = 0.0f + ((float) i * beatsPerSample + start);
    for (unsigned long i = 0; i < frames; ++i)
    {
        const float position = cycle[i];
        if (position >= 0.0f && position < period)
            continue;
        float c = std::fmod(position, period);
        // fmod keeps the sign of a position before the song start or of a lagging channel.
        if (c < 0.0f)
            c += period;
        cycle[i] = c;
    }
    for (unsigned long i = 0; i < written; ++i)
        out[i] = cycle[i] / period;

    switch (shape)
    {
        case Triangle:
            SP::add_s(out, 0.25f, out, frames);
            SP::frac(out, frames);
            SP::mul_s_add_s(out, -1.0f, 1.0f, scratch.get(), frames);
            SP::min_compare(out, scratch.get(), out, frames);
            SP::mul_s_add_s(out, 4.0f, -1.0f, out, frames);
            break;
        case RisingSaw: SP::mul_s_add_s(out, 2.0f, -1.0f, out, frames); break;
        case FallingSaw: SP::mul_s_add_s(out, -2.0f, 1.0f, out, frames); break;
        case Square:
            // -1 past the middle of the period, the middle itself included in the first half.
            SP::limit(cycle, std::nextafter(0.5f * period, period), -1.0f, out, frames);
            break;
        case RandomSteps:
        {
            const float middle = 0.5f * period;
            const unsigned long leader = f >= 0.0f ? 0 : 1;
            for (unsigned long i = 0; i < frames; ++i)
            {
                if (cycle[i] > middle)
                    holdArmed[channel] = true;
                else if (holdArmed[channel])
                {
                    holdArmed[channel] = false;
                    heldValues[channel] =
                        channels == 1 || channel == leader ? drawBipolar(random) : heldValues[leader];
                }
                if (i < written)
                    out[i] = heldValues[channel];
            }
            break;
        }
        default:
            SP::mul_s(out, twoPi, out, frames);
            SP::sin(out, out, frames);
            break;
    }
}

void Lfo::processFreePhase(float* out, unsigned long frames, unsigned long written, const LfoParameters& p,
                           const float* trigger)
{
    float periodMs;
    if (mode == Synced) // with the host stopped: the synced period at the current tempo
        periodMs = 60.0f / tempo * 1000.0f * syncRatio * beatsPerWholeNote;
    else
    {
        const float rate = p.rate != nullptr ? p.rate[0] : 0.0f;
        periodMs = 1000.0f / std::max(minimumRate, std::min(rate, 80.0f));
    }
    if (randomSteps)
        advanceRandomSteps(frames, periodMs, p.stereoOffset, trigger);

    const float increment = (periodMs > 0.0f ? 1.0f / (periodMs * 0.001f) : 0.0f) / (float) sampleRate;
    // The phase from sample `from` up to sample `to`, written below `written`, and the phase after.
    auto ramp = [&](unsigned long from, unsigned long to) {
        const unsigned long shown = std::max(from, std::min(to, written)) - from;
        KrelixDSP::phaseRamp(phase, increment, out + from, shown);
        return KrelixDSP::wrapPhase(phase + (double) (to - from) * increment);
    };
    // A trigger restarts the phase at its sample; the ramp runs on between triggers.
    unsigned long from = 0;
    if (mode == Retriggered && trigger != nullptr)
        for (unsigned long i = 0; i < frames; ++i)
            if (trigger[i] != 0.0f)
            {
                ramp(from, i);
                phase = 0.0;
                from = i;
            }
    phase = ramp(from, frames);
    SP::frac(out, written);
    SP::copy(out, phaseCopy.get(), written);
}

void Lfo::advanceRandomSteps(unsigned long frames, float periodMs, const float* stereoOffset, const float* trigger)
{
    // A new value every half period; with a stereo offset the following channel takes the
    // leading channel's value |offset| periods into the step.
    const float half = 0.5f * periodMs;
    const float step = 1000.0f / (float) sampleRate;
    const bool restartable = mode == Retriggered && trigger != nullptr;
    const float f = stereoOffset != nullptr ? stereoOffset[0] : 0.0f;
    const float lag = std::fabs(f) * periodMs;
    const int leader = f > 0.0f ? 0 : 1;
    // The timer and the values live in registers for the loop: it runs on every sample, whatever
    // the shape.
    float elapsed = randomElapsed;
    float values[2] = { randomValues[0], randomValues[1] };
    // Each sample keeps the values it ends with, so a step sounds from the sample it is drawn
    // at rather than from the start of the call it falls into.
    const bool record = shape == RandomSteps;
    float* steps[2] = { scratch.get(), secondChannelSteps.get() };
    if (f == 0.0f && !restartable && !record)
    {
        // The loop below with nothing but the timer and the draws left: once joined, the pair
        // stays joined.
        if (frames > 0 && values[0] != values[1])
            values[0] = values[1] = drawBipolar(random);
        for (unsigned long i = 0; i < frames; ++i)
        {
            elapsed += step;
            if (elapsed >= half)
            {
                values[0] = values[1] = drawBipolar(random);
                elapsed = endRandomStep(elapsed, half);
            }
        }
        frames = 0;
    }
    for (unsigned long i = 0; i < frames; ++i)
    {
        // A restart lands half way, so that its step begins at once.
        if (restartable && trigger[i] > 0.0f)
            elapsed = half;
        elapsed += step;
        if (f == 0.0f)
        {
            // Without an offset both channels step together; a pair left apart by an earlier
            // offset is joined again at once.
            if (values[0] != values[1])
                values[0] = values[1] = drawBipolar(random);
            if (elapsed >= half)
            {
                values[0] = values[1] = drawBipolar(random);
                elapsed = endRandomStep(elapsed, half);
            }
        }
        else
        {
            if (elapsed >= lag)
                values[1 - leader] = values[leader];
            if (elapsed >= half)
            {
                values[leader] = drawBipolar(random);
                elapsed = endRandomStep(elapsed, half);
            }
        }
        if (record)
        {
            steps[0][i] = values[0];
            steps[1][i] = values[1];
        }
    }
    randomElapsed = elapsed;
    randomValues[0] = values[0];
    randomValues[1] = values[1];
}

float Lfo::endRandomStep(float elapsed, float halfPeriodMs) noexcept
{
    elapsed -= halfPeriodMs;
    // A step overdue by more than a whole step (at start-up, or after the rate rose) ends here and
    // the next one starts now: taking off one half period per sample would draw a new value on
    // every sample until the backlog is gone, a burst of noise.
    return elapsed >= halfPeriodMs ? 0.0f : elapsed;
}

void Lfo::applyFreeWaveform(float* out, unsigned long frames, unsigned long channel)
{
    switch (shape)
    {
        case Triangle:
            SP::mul_s_add_s(out, -1.0f, 1.0f, scratch.get(), frames);
            SP::min_compare(out, scratch.get(), out, frames);
            SP::mul_s_add_s(out, 4.0f, -1.0f, out, frames);
            break;
        case RisingSaw: SP::mul_s_add_s(out, 2.0f, -1.0f, out, frames); break;
        case FallingSaw: SP::mul_s_add_s(out, -2.0f, 1.0f, out, frames); break;
        case Square: SP::limit(out, 0.5f, -1.0f, out, frames); break; // -1 from half way on
        case RandomSteps:
            if (randomSteps)
                SP::copy(channel == 0 ? scratch.get() : secondChannelSteps.get(), out, frames);
            else
                SP::fill(out, randomValues[channel == 0 ? 0 : 1], frames);
            break;
        default:
            // Starts at -1, the bottom of the sine, like the free triangle.
            SP::mul_s_add_s(out, twoPi, -halfPi, out, frames);
            SP::sin(out, out, frames);
            break;
    }
}
