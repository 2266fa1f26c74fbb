#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"

#include <algorithm>
#include <cmath>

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
    coefficients.sampleRate = (float) newSampleRate;
    destroyStates();
    states.reserve((size_t) (channels * maxOrder));
    for (int i = 0; i < channels * maxOrder; ++i)
        states.push_back(SignalProcessing::biquad_createState());
    designs.assign((size_t) std::max(channels, 0), ChannelDesign {});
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

void BiquadFilter::restartControl(unsigned long channel, bool forgetDesign) noexcept
{
    if (channel >= designs.size())
        return;
    designs[channel].untilNextDesign = 0;
    if (forgetDesign)
        designs[channel].valid = false;
}

void BiquadFilter::settle(unsigned long channel, float input, BiquadFilterParameters p)
{
    ChannelDesign& d = designs[channel];
    design(d, p.frequency.first(), p.resonance.first(), p.gain.first());
    d.glided = d.glideLength;
    const double numerator = (double) d.target[0] + d.target[1] + d.target[2];
    const double denominator = 1.0 + d.target[3] + d.target[4];
    const double gain = std::fabs(denominator) > 1e-12 ? numerator / denominator : 0.0;
    double level = input;
    for (int s = 0; s < order; ++s)
    {
        AccelerateBiquadState* state = states[channel + (unsigned long) channels * (unsigned long) s];
        state->x1 = state->x2 = (float) level;
        level *= gain;
        state->y1 = state->y2 = level;
    }
}

void BiquadFilter::process(float* buffer, unsigned long frames, unsigned long channel, BiquadFilterParameters p)
{
    ChannelDesign& d = designs[channel];
    if (!(p.frequency.useBuffer && p.resonance.useBuffer))
    {
        design(d, p.frequency.first(), p.resonance.first(), p.gain.first());
        d.glided = d.glideLength;
        d.untilNextDesign = 0;
        processFilter(buffer, frames, channel, d);
        return;
    }
    // The control blocks run on from call to call: designs taken where each call begins would
    // make the sound depend on how the host cuts its blocks.
    for (unsigned long start = 0; start < frames;)
    {
        if (d.untilNextDesign == 0)
        {
            designAndGlide(d, p.frequency.at(start), p.resonance.at(start), p.gain.at(start));
            d.untilNextDesign = std::max(controlBlockSize, 1ul);
        }
        const unsigned long n = std::min(d.untilNextDesign, frames - start);
        processFilter(buffer + start, n, channel, d);
        d.untilNextDesign -= n;
        start += n;
    }
}

void BiquadFilter::process(float* buffer, unsigned long frames, unsigned long channel, const float* frequency,
                           const float* resonance, const float* gain)
{
    process(buffer, frames, channel,
            { ParameterInput::fromBuffer(frequency), ParameterInput::fromBuffer(resonance),
              ParameterInput::fromBuffer(gain) });
}

void BiquadFilter::design(ChannelDesign& d, float frequency, float resonance, float gain)
{
    if (d.valid && frequency == d.frequency && resonance == d.resonance && gain == d.gain && type == d.type)
        return;
    coefficients.calculateParams(frequency, resonance, gain, type);
    d.target[0] = coefficients.b0;
    d.target[1] = coefficients.b1;
    d.target[2] = coefficients.b2;
    d.target[3] = coefficients.a1;
    d.target[4] = coefficients.a2;
    d.frequency = frequency;
    d.resonance = resonance;
    d.gain = gain;
    d.type = type;
    d.valid = true;
}

void BiquadFilter::designAndGlide(ChannelDesign& d, float frequency, float resonance, float gain)
{
    // A new type has just cleared the sections: it starts on its own design.
    const bool hadDesign = d.valid && d.type == type;
    float now[5];
    for (size_t k = 0; k < 5; ++k)
        now[k] = d.glided < d.glideLength ? d.from[k] + (float) d.glided * d.step[k] : d.target[k];
    design(d, frequency, resonance, gain);

    d.glided = d.glideLength = 0;
    bool moved = false;
    for (size_t k = 0; k < 5; ++k)
        moved = moved || now[k] != d.target[k];
    // A jump between designs far apart (a cutoff racing towards the top of the range, where the
    // coefficients change fastest) sends a burst through the section; a glide over the control
    // block costs a few additions per sample. Linear steps between two stable designs stay
    // stable: the stable (a1, a2) form a triangle, and the line between two points of a triangle
    // stays inside it.
    if (!hadDesign || !moved)
        return;
    d.glideLength = std::max(controlBlockSize, 1ul);
    for (size_t k = 0; k < 5; ++k)
    {
        d.from[k] = now[k];
        d.step[k] = (d.target[k] - now[k]) / (float) d.glideLength;
    }
}

void BiquadFilter::processFilter(float* buffer, unsigned long frames, unsigned long channel, ChannelDesign& d)
{
    const unsigned long gliding = std::min(frames, d.glideLength - d.glided);
    for (int s = 0; s < order; ++s)
    {
        AccelerateBiquadState* state = states[channel + (unsigned long) channels * (unsigned long) s];
        if (gliding > 0)
            SignalProcessing::biquadGliding(buffer, d.from, d.step, d.glided + 1, buffer, gliding, state);
        if (gliding < frames)
            SignalProcessing::biquad(buffer + gliding, d.target, buffer + gliding, frames - gliding, state);
        state->clearBadStateValue();
    }
    d.glided += gliding;
}
