#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"

#include <algorithm>

#include "dsp/Common/Assert.h"

BiquadFilter::BiquadFilter(BiquadFilterType filterType, int filterOrder, int sectionsAllocated)
    : type(filterType), order(filterOrder), maxOrder(sectionsAllocated)
{
    SPRAX_REQUIRE(maxOrder >= 1 && order >= 0 && order <= maxOrder, "BiquadFilter order must lie in 0..maxOrder.");
}

BiquadFilter::~BiquadFilter() { destroyStates(); }

void BiquadFilter::destroyStates()
{
    for (AccelerateBiquadState* state : states)
        SignalProcessing::biquad_destroyState(state);
    states.clear();
}

void BiquadFilter::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    if ((float) newSampleRate != coefficients.sampleRate)
        dirty = true;
    coefficients.sampleRate = (float) newSampleRate;
    destroyStates();
    states.reserve((size_t) (channels * maxOrder));
    for (int i = 0; i < channels * maxOrder; ++i)
        states.push_back(SignalProcessing::biquad_createState());
}

void BiquadFilter::clear()
{
    for (AccelerateBiquadState* state : states)
        state->clear();
}

void BiquadFilter::clearSections(int fromSection, int toSection)
{
    if (states.empty())
        return;
    for (int s = fromSection; s < toSection; ++s)
        for (int c = 0; c < channels; ++c)
            states[(size_t) (c + channels * s)]->clear();
}

void BiquadFilter::setType(BiquadFilterType newType)
{
    if (newType == type)
        return;
    type = newType;
    clear();
}

void BiquadFilter::setOrder(int newOrder)
{
    SPRAX_REQUIRE(newOrder >= 0 && newOrder <= maxOrder, "BiquadFilter order must lie in 0..maxOrder.");
    if (newOrder < order)
        clearSections(newOrder, order);
    order = newOrder;
}

unsigned long BiquadFilter::partLength(const BiquadFilterParameters& p, unsigned long frames) const noexcept
{
    return p.frequency.useBuffer && p.resonance.useBuffer ? std::min(controlBlockSize, frames) : frames;
}

void BiquadFilter::process(float* buffer, unsigned long frames, unsigned long channel, BiquadFilterParameters p)
{
    const unsigned long step = partLength(p, frames);
    for (unsigned long start = 0; start < frames; start += step)
        processFilter(buffer + start, std::min(step, frames - start), channel, p.frequency.at(start),
                      p.resonance.at(start), p.gain.at(start));
}

void BiquadFilter::process(float* buffer, unsigned long frames, unsigned long channel, const float* frequency,
                           const float* resonance, const float* gain)
{
    process(buffer, frames, channel,
            { ParameterInput::fromBuffer(frequency), ParameterInput::fromBuffer(resonance),
              ParameterInput::fromBuffer(gain) });
}

void BiquadFilter::design(float frequency, float resonance, float gain) noexcept
{
    if (dirty || frequency != lastFrequency || resonance != lastResonance || gain != lastGain || type != lastType)
    {
        coefficients.calculateParams(frequency, resonance, gain, type);
        lastFrequency = frequency;
        lastResonance = resonance;
        lastGain = gain;
        lastType = type;
        dirty = false;
        vectorCoefficients[0] = coefficients.b0;
        vectorCoefficients[1] = coefficients.b1;
        vectorCoefficients[2] = coefficients.b2;
        vectorCoefficients[3] = coefficients.a1;
        vectorCoefficients[4] = coefficients.a2;
    }
}

bool BiquadFilter::laneOf(const float* in, float* out, unsigned long channel, float frequency, float resonance,
                          float gain, SignalProcessing::BiquadLane& lane)
{
    design(frequency, resonance, gain);
    if (order < 1 || order > 2)
        return false;
    lane = {};
    lane.in = in;
    lane.out = out;
    lane.coefficients = vectorCoefficients;
    lane.first = states[channel];
    lane.second = order == 2 ? states[channel + (unsigned long) channels] : nullptr;
    return true;
}

void BiquadFilter::finishLane(unsigned long channel) noexcept
{
    for (int s = 0; s < order && s < 2; ++s)
        states[channel + (unsigned long) channels * (unsigned long) s]->clearBadStateValue();
}

void BiquadFilter::processFilter(float* buffer, unsigned long frames, unsigned long channel, float frequency,
                                 float resonance, float gain)
{
    design(frequency, resonance, gain);
    int s = 0;
    for (; s + 1 < order; s += 2)
    {
        AccelerateBiquadState* first = states[channel + (unsigned long) channels * (unsigned long) s];
        AccelerateBiquadState* second = states[channel + (unsigned long) channels * (unsigned long) (s + 1)];
        SignalProcessing::biquadPair(buffer, vectorCoefficients, buffer, frames, first, second);
        first->clearBadStateValue();
        second->clearBadStateValue();
    }
    for (; s < order; ++s)
    {
        AccelerateBiquadState* state = states[channel + (unsigned long) channels * (unsigned long) s];
        SignalProcessing::biquad(buffer, vectorCoefficients, buffer, frames, state);
        state->clearBadStateValue();
    }
}
