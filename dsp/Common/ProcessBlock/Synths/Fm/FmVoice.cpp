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
        // A held pitch (no glide, no vibrato) needs one exponential, not one per sample.
        if (p.pitch.useBuffer && !KrelixDSP::isConstantBlock(p.pitch.buffer, frames))
        {
            SP::mul_s(p.pitch.buffer, semitoneLog, frequency, frames);
            SP::exp(frequency, frequency, frames);
            SP::mul_s(frequency, noteZeroFrequency, frequency, frames);
        }
        else
        {
            // One exponential through the same routine gives the bits a filled block would.
            float factor = p.pitch.first() * semitoneLog;
            SP::exp(&factor, &factor, 1);
            SP::fill(frequency, factor * noteZeroFrequency, frames);
        }
        if (p.coarse.useBuffer && p.fine.useBuffer)
            SP::add_mul(p.coarse.buffer, p.fine.buffer, frequency, frequency, frames);
        else
            SP::mul_s(frequency, p.coarse.first() + p.fine.first(), frequency, frames);
    }
    return frequency;
}
