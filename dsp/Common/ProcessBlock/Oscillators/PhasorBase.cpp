/*
 * Keeps one double-precision phase per channel for derived oscillators to render from, and
 * finishes each phase block they render. init sizes the phases to the channel count and prepares
 * the waveshaper, while clear and resync set phases back to 0. postProcessPhase adds the constant,
 * shared and per-channel offsets, then optionally bends the ramp with a sigmoid waveshaper, and
 * wraps the result. setTrigger creates the trigger finder only when it is first switched on.
 */
#include "dsp/Common/ProcessBlock/Oscillators/PhasorBase.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

template <typename Parameters>
PhasorBase<Parameters>::PhasorBase()
    : shaper(false), phases((size_t) this->channels, 0.0), incrementBlock(new float[SignalProcessing::maxFrames]())
{
    shaper.algorithm = Waveshaper::Sigmoid;
    shaper.positiveSigmoid = true;
}

template <typename Parameters>
PhasorBase<Parameters>::~PhasorBase() = default;

template <typename Parameters>
void PhasorBase<Parameters>::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    shaper.init(numChannels, newSampleRate);
    // Channels that already exist keep their phase, and added channels start at 0.
    phases.resize((size_t) numChannels, 0.0);
}

template <typename Parameters>
void PhasorBase<Parameters>::clear()
{
    shaper.clear();
    std::fill(phases.begin(), phases.end(), 0.0);
}

template <typename Parameters>
void PhasorBase<Parameters>::resync(unsigned long channel)
{
    phases[channel] = 0.0;
}

template <typename Parameters>
void PhasorBase<Parameters>::setTrigger(bool on)
{
    triggerEnabled = on;
    // Switching off keeps the finder, so a later switch-on does not allocate again.
    if (on && triggerFinder == nullptr)
        triggerFinder.reset(new TriggerFinder(TriggerFinder::SuccessiveMaxima, true));
}

template <typename Parameters>
void PhasorBase<Parameters>::postProcessPhase(float* phase, unsigned long frames, unsigned long channel,
                                              Parameters p)
{
    using SP = SignalProcessing;
    // The constant, shared and per-channel offsets are applied in turn, each only when it is
    // present.
    if (constantOffset != 0.0f)
        SP::add_s(phase, constantOffset, phase, frames);
    if (p.phaseOffset != nullptr)
        SP::add(phase, p.phaseOffset, phase, frames);
    if (p.channelPhaseOffsets != nullptr && p.channelPhaseOffsets[channel] != nullptr)
        SP::add(phase, p.channelPhaseOffsets[channel], phase, frames);
    if (p.shape != nullptr)
    {
        // The phase is wrapped before shaping, so the sigmoid bends one cycle's ramp rather than a
        // value pushed past it by the offsets.
        SP::frac(phase, frames);
        // Only the shape buffer is passed on, and the waveshaper's other inputs stay at their
        // defaults.
        shaper.process(phase, frames, channel,
                       WaveshaperParameters { ParameterInput::fromBuffer(p.shape), {}, {}, {} });
    }
    // Truncating like the vector layer: a negative phase stays in (-1, 0], which a cosine reads
    // as its positive twin.
    SP::frac(phase, frames);
}

template class PhasorBase<PhasorParameters>;
