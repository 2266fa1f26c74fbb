#include "dsp/Common/ProcessBlock/Synths/Fm/FmVoice.h"

#include "dsp/Common/Math/ConstantBlock.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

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
    CosOscillatorParameters oscillatorParameters;
    oscillatorParameters.frequency = ParameterInput::fromBuffer(renderFrequency(frames, p));
    oscillatorParameters.phaseModulation = ParameterInput::fromBuffer(p.modulation);
    oscillator.process(out, frames, channel, oscillatorParameters);
}

const float* FmVoice::renderFrequency(unsigned long frames, const FmVoiceParameters& p)
{
    float* frequency = frequencyBlock.get();
    if (p.fixed)
    {
        if (p.fixedFrequency.useBuffer && p.multiplier.useBuffer)
            SP::mul(p.fixedFrequency.buffer, p.multiplier.buffer, frequency, frames);
        else
            SP::fill(frequency, p.fixedFrequency.first() * p.multiplier.first(), frames);
    }
    else
    {
        const float* hz = p.pitchFrequency;
        if (hz == nullptr)
        {
            if (p.pitch.useBuffer)
                pitchFrequency(p.pitch.buffer, frequency, frames);
            else
                fillPitchFrequency(p.pitch.value, frequency, frames);
            hz = frequency;
        }
        if (p.coarse.useBuffer && p.fine.useBuffer)
            SP::add_mul(p.coarse.buffer, p.fine.buffer, hz, frequency, frames);
        else
            SP::mul_s(hz, p.coarse.first() + p.fine.first(), frequency, frames);
    }
    return frequency;
}

void FmVoice::pitchFrequency(const float* pitch, float* hz, unsigned long frames)
{
    if (KrelixDSP::isConstantBlock(pitch, frames))
    {
        fillPitchFrequency(pitch[0], hz, frames);
        return;
    }
    SP::mul_s(pitch, semitoneLog, hz, frames);
    SP::exp(hz, hz, frames);
    SP::mul_s(hz, noteZeroFrequency, hz, frames);
}

void FmVoice::fillPitchFrequency(float pitch, float* hz, unsigned long frames)
{
    // One exponential through the same routine gives the bits a filled block would.
    float factor = pitch * semitoneLog;
    SP::exp(&factor, &factor, 1);
    SP::fill(hz, factor * noteZeroFrequency, frames);
}
