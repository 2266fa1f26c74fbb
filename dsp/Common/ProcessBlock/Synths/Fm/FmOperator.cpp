#include "dsp/Common/ProcessBlock/Synths/Fm/FmOperator.h"

#include <algorithm>

#include "dsp/Common/Math/CosPi.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

namespace
{
// The phase less its nearest whole number of cycles, in [-1/2, 1/2], for |phase| < 2^22: adding
// 1.5 x 2^23 rounds to a whole number. Two additions, where a truncation goes through the integer
// unit and back.
inline float offNearestCycle(float phase) noexcept
{
    constexpr float roundingShift = 12582912.0f;
    return phase - ((phase + roundingShift) - roundingShift);
}
} // namespace

FmOperator::FmOperator()
    : envelopeBlock(new float[SP::maxFrames]()), lastOutput((size_t) channels, 0.0f)
{
}

FmOperator::~FmOperator() = default;

void FmOperator::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    voice.init(numChannels, newSampleRate);
    envelope.init(1, newSampleRate);
    lastOutput.assign((size_t) numChannels, 0.0f);
}

void FmOperator::clear()
{
    voice.clear();
    envelope.clear();
    std::fill(lastOutput.begin(), lastOutput.end(), 0.0f);
}

void FmOperator::preProcessEnvelopes(const float* gate, const float* retrigger, const float* velocity,
                                     unsigned long frames, KrelixDSP::ADSR::ADSRParameters times)
{
    envelope.process(envelopeBlock.get(), frames, gate, velocity, retrigger, times);
}

void FmOperator::process(float* out, unsigned long frames, unsigned long channel, FmOperatorParameters p)
{
    if (p.feedback != nullptr)
        processFeedback(out, frames, channel, p);
    else
        processBlock(out, frames, channel, p);
}

FmVoiceParameters FmOperator::voiceParameters(const FmOperatorParameters& p) const noexcept
{
    FmVoiceParameters v;
    if (fixed)
    {
        v.fixedFrequency = ParameterInput::fromBuffer(p.fixedFrequency);
        v.multiplier = ParameterInput::fromBuffer(p.multiplier);
    }
    else
    {
        v.pitch = ParameterInput::fromBuffer(p.pitch);
        v.pitchFrequency = p.pitchFrequency;
        v.coarse = ParameterInput::fromBuffer(p.coarse);
        v.fine = ParameterInput::fromBuffer(p.fine);
    }
    v.fixed = fixed;
    return v;
}

void FmOperator::processBlock(float* out, unsigned long frames, unsigned long channel, const FmOperatorParameters& p)
{
    FmVoiceParameters v = voiceParameters(p);
    v.modulation = p.modulation;
    voice.process(out, frames, channel, v);
    SP::mul(out, envelopeBlock.get(), out, frames);
    gain.process(out, frames, p.volume);
}

// Each sample's phase depends on the sample before, so only the loop that carries the feedback
// runs sample by sample; the frequencies and the amplitude (envelope times volume) do not depend
// on the output and are worked out first a block at a time, the amplitude in `out` itself. In the
// loop the running phase and the feedback are two chains of dependent operations that the
// processor overlaps. The feedback chain is the longer one and sets the speed: one addition into
// the phase and the cosine, whose scale carries the feedback amount. The loop works in half
// cycles, which the cosine takes without a multiplication.
void FmOperator::processFeedback(float* out, unsigned long frames, unsigned long channel,
                                 const FmOperatorParameters& p)
{
    const float* frequency = voice.renderFrequency(frames, voiceParameters(p));
    SP::copy(envelopeBlock.get(), out, frames);
    gain.process(out, frames, p.volume);

    Phasor& phasor = voice.oscillator.phasor;
    const float offset = 2.0f * phasor.constantOffset; // half cycles
    const float secondsPerSample = (float) (1.0 / sampleRate);
    const float* feedback = p.feedback;
    float phase = phasor.getPhase(channel);
    float modulation = 2.0f * lastOutput[channel]; // half cycles

    for (unsigned long i = 0; i < frames; ++i)
    {
        const float x = 2.0f * phase + offset + modulation; // the modulation last: only it waits
        const float amplitude = out[i];
        // The fed-back cosine first: of two ready operations the processor starts the older one,
        // and only this cosine holds up the next sample.
        modulation = KrelixDSP::scaledCosPi(x, 2.0f * amplitude * feedback[i]);
        out[i] = KrelixDSP::scaledCosPi(x, amplitude);
        phase = offNearestCycle(phase + frequency[i] * secondsPerSample);
    }

    phasor.setPhase(channel, phase);
    lastOutput[channel] = 0.5f * modulation;
}
