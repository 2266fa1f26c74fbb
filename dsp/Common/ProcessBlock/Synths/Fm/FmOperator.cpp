#include "dsp/Common/ProcessBlock/Synths/Fm/FmOperator.h"

#include <algorithm>
#include <cmath>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

namespace
{
// A per-sample input of the feedback loop: a block, or an absent block read as 0 (as the block
// form reads an absent input).
struct Samples
{
    explicit Samples(const float* block) noexcept : data(block != nullptr ? block : &zero), stride(block != nullptr) {}
    float operator[](unsigned long i) const noexcept { return data[i * stride]; }

    static constexpr float zero = 0.0f;
    const float* data;
    unsigned long stride;
};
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

void FmOperator::processBlock(float* out, unsigned long frames, unsigned long channel, const FmOperatorParameters& p)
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
    v.modulation = p.modulation;
    v.fixed = fixed;
    voice.process(out, frames, channel, v);
    SP::mul(out, envelopeBlock.get(), out, frames);
    gain.process(out, frames, GainParameters { ParameterInput::fromBuffer(p.volume) });
}

// The same arithmetic as the voice, oscillator, phasor and gain chain run one sample per call, in
// one loop: every sample depends on the one before, so nothing here can work a block at a time,
// and a chain of one-sample calls would spend most of its time in calls and block set-up.
void FmOperator::processFeedback(float* out, unsigned long frames, unsigned long channel,
                                 const FmOperatorParameters& p)
{
    Phasor& phasor = voice.oscillator.phasor;
    const float constantOffset = phasor.constantOffset;
    const float secondsPerSample = (float) (1.0 / sampleRate);
    const float* envelopeLevel = envelopeBlock.get();
    const Samples pitch(p.pitch), coarse(p.coarse), fine(p.fine), fixedFrequency(p.fixedFrequency),
        multiplier(p.multiplier), volume(p.volume), feedback(p.feedback);

    float phase = phasor.getPhase(channel);
    float modulation = lastOutput[channel];
    // Pitch and volume change slowly or not at all: their exponentials are taken only when the
    // input moves, which leaves the cosine as the loop's one transcendental call.
    float lastPitch = NAN, pitchFactor = 0.0f;
    float lastVolume = NAN, gainFactor = 1.0f;

    for (unsigned long i = 0; i < frames; ++i)
    {
        float frequency;
        if (fixed)
            frequency = fixedFrequency[i] * multiplier[i];
        else
        {
            if (!(pitch[i] == lastPitch))
            {
                lastPitch = pitch[i];
                pitchFactor = std::exp(lastPitch * FmVoice::semitoneLog) * FmVoice::noteZeroFrequency;
            }
            frequency = pitchFactor * (coarse[i] + fine[i]);
        }
        if (!(volume[i] == lastVolume))
        {
            lastVolume = volume[i];
            gainFactor = (float) std::exp((double) lastVolume * 0.11512925465);
        }

        float shifted = phase + constantOffset;
        shifted -= std::trunc(shifted);
        const float y = std::cos((shifted + modulation) * CosOscillator::twoPi) * envelopeLevel[i] * gainFactor;
        out[i] = y;
        modulation = y * feedback[i];

        phase += frequency * secondsPerSample;
        phase -= std::trunc(phase);
    }

    phasor.setPhase(channel, phase);
    lastOutput[channel] = modulation;
}
