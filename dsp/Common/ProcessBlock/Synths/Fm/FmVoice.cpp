/*
 * Drives one CosOscillator from a frequency worked out per block: either a fixed frequency times a
 * multiplier, or a pitch in semitones turned into Hz and then multiplied by the coarse plus fine
 * ratio. process and advance first ask isFrequencyHeld, and when the frequency holds they hand the
 * oscillator one Hz value instead of a block. Otherwise renderFrequency writes the block into
 * frequencyBlock, and they pass it on by pointer. init must run before rendering, and
 * frequencyBlock holds SP::maxFrames samples, so frames must stay within that.
 */
#include "dsp/Common/ProcessBlock/Synths/Fm/FmVoice.h"

#include "dsp/Common/Math/ConstantBlock.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"

using SP = SignalProcessing;

// Value-initialised, so the block starts as zeros; it is sized once for the largest block the
// renderers write.
FmVoice::FmVoice() : frequencyBlock(new float[SP::maxFrames]()) {}

FmVoice::~FmVoice() = default;

void FmVoice::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    oscillator.init(numChannels, newSampleRate);
}

void FmVoice::clear() { oscillator.clear(); }

void FmVoice::process(float* out, unsigned long frames, unsigned long channel, FmVoiceParameters p)
{
    // A held frequency skips rendering a block: processSteady takes the one Hz value, while
    // modulation still arrives per sample.
    if (isFrequencyHeld(p))
    {
        oscillator.processSteady(out, frames, channel, heldFrequency(p), p.modulation);
        return;
    }
    CosOscillatorParameters oscillatorParameters;
    oscillatorParameters.frequency = ParameterInput::fromBuffer(renderFrequency(frames, p));
    oscillatorParameters.phaseModulation = ParameterInput::fromBuffer(p.modulation);
    oscillator.process(out, frames, channel, oscillatorParameters);
}

bool FmVoice::processScaled(float* out, unsigned long frames, unsigned long channel, const FmVoiceParameters& p,
                            float gain)
{
    // Left at 1 when scalesPitchFrequency declines; && then skips the oscillator call, so nothing
    // is written and false comes back.
    float ratio = 1.0f;
    return scalesPitchFrequency(p, ratio)
           && oscillator.processMovingScaled(out, frames, channel, p.pitchFrequency, ratio, p.modulation, gain);
}

void FmVoice::advance(unsigned long frames, unsigned long channel, const FmVoiceParameters& p)
{
    if (isFrequencyHeld(p))
        oscillator.phasor.advanceSteady(frames, channel, heldFrequency(p));
    else
        oscillator.phasor.advance(frames, channel, ParameterInput::fromBuffer(renderFrequency(frames, p)));
}

namespace
{
// A ratio held through the block is one sum, whose product with each sample has the bits of the
// sum taken sample by sample; the pass then reads one block instead of three.
bool ratioHolds(const FmVoiceParameters& p) noexcept
{
    // False only when coarse and fine both come as buffers and not both of them are held.
    return !(p.coarse.useBuffer && p.fine.useBuffer && !(p.coarse.held && p.fine.held));
}
} // namespace

const float* FmVoice::renderFrequency(unsigned long frames, const FmVoiceParameters& p)
{
    float* frequency = frequencyBlock.get();
    if (p.fixed)
    {
        // Two buffers are multiplied sample by sample; otherwise each input is read through
        // first(), e.g. 440 Hz fixed with a multiplier of 2 fills 880.
        if (p.fixedFrequency.useBuffer && p.multiplier.useBuffer)
            SP::mul(p.fixedFrequency.buffer, p.multiplier.buffer, frequency, frames);
        else
            SP::fill(frequency, p.fixedFrequency.first() * p.multiplier.first(), frames);
    }
    else
    {
        const float* hz = p.pitchFrequency;
        // Without a shared Hz block, the voice's own pitch is converted into frequencyBlock, which
        // then serves as both input and output of the ratio step.
        if (hz == nullptr)
        {
            if (p.pitch.useBuffer)
                pitchFrequency(p.pitch.buffer, frequency, frames);
            else
                fillPitchFrequency(p.pitch.value, frequency, frames);
            hz = frequency;
        }
        // E.g. pitch 69 gives about 440 Hz, and coarse 2 plus fine 0.5 makes 1100 Hz, written over
        // the block in place.
        if (ratioHolds(p))
            SP::mul_s(hz, p.coarse.first() + p.fine.first(), frequency, frames);
        else
            SP::add_mul(p.coarse.buffer, p.fine.buffer, hz, frequency, frames);
    }
    return frequency;
}

namespace
{
bool holdsOneValue(const ParameterInput& input) noexcept { return !input.useBuffer || input.held; }
} // namespace

bool FmVoice::isFrequencyHeld(const FmVoiceParameters& p) noexcept
{
    if (p.fixed)
        return holdsOneValue(p.fixedFrequency) && holdsOneValue(p.multiplier);
    // A shared Hz block counts as held only by the caller's pitchFrequencyHeld mark; its samples
    // are not looked through.
    const bool pitchHeld = p.pitchFrequency != nullptr ? p.pitchFrequencyHeld : holdsOneValue(p.pitch);
    return pitchHeld && holdsOneValue(p.coarse) && holdsOneValue(p.fine);
}

float FmVoice::heldFrequency(const FmVoiceParameters& p) noexcept
{
    if (p.fixed)
        return p.fixedFrequency.first() * p.multiplier.first();
    // Only the first sample of a shared Hz block is read, which stands for all of them because
    // callers reach this after isFrequencyHeld.
    const float hz = p.pitchFrequency != nullptr ? p.pitchFrequency[0] : heldPitchFrequency(p.pitch.first());
    return (p.coarse.first() + p.fine.first()) * hz;
}

bool FmVoice::scalesPitchFrequency(const FmVoiceParameters& p, float& ratio) noexcept
{
    // Only a moving shared Hz block under a ratio that holds qualifies: a fixed frequency or the
    // voice's own pitch has no shared block to scale, and a held frequency goes through
    // processSteady instead.
    if (p.fixed || p.pitchFrequency == nullptr || isFrequencyHeld(p) || !ratioHolds(p))
        return false;
    ratio = p.coarse.first() + p.fine.first();
    return true;
}

float FmVoice::heldPitchFrequency(float pitch) noexcept
{
    // One exponential through the same routine gives the bits a filled block would.
    float factor = pitch * semitoneLog;
    SP::exp(&factor, &factor, 1);
    // E.g. pitch 60 gives exp(60 x ln 2 / 12) = 32, so about 261.6 Hz.
    return factor * noteZeroFrequency;
}

void FmVoice::pitchFrequency(const float* pitch, float* hz, unsigned long frames)
{
    if (KrelixDSP::isConstantBlock(pitch, frames))
    {
        fillPitchFrequency(pitch[0], hz, frames);
        return;
    }
    movingPitchFrequency(pitch, hz, frames);
}

void FmVoice::movingPitchFrequency(const float* pitch, float* hz, unsigned long frames)
{
    // A kernel from the active vector table, when it offers one, does scale, exponential and scale
    // in one pass; otherwise three SP passes apply the same law in place in hz.
    if (const VectorKernels::ScaledExp pass = VectorKernels::active().scaledExp)
    {
        pass(pitch, semitoneLog, noteZeroFrequency, hz, frames);
        return;
    }
    SP::mul_s(pitch, semitoneLog, hz, frames);
    SP::exp(hz, hz, frames);
    SP::mul_s(hz, noteZeroFrequency, hz, frames);
}

void FmVoice::fillPitchFrequency(float pitch, float* hz, unsigned long frames)
{
    SP::fill(hz, heldPitchFrequency(pitch), frames);
}
