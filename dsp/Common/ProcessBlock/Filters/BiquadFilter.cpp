/*
 * Runs one or more biquad sections in series on each channel, with a separate design, glide and
 * control-block counter for each channel in ChannelDesign. process either designs once per call,
 * or steps through control blocks of controlBlockSize samples, calling designAndGlide at each
 * block start and letting processFilter run the glided part and then the held part. The lane
 * methods repeat process's bookkeeping without filtering, and hand the states and coefficients to
 * a vectorised runner. After the lane has run, finishLane must be called. init must run before
 * anything else, since it allocates the states and the per-channel designs.
 */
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
    // One state is created for each pair of channel and section, so setOrder can later switch
    // sections up to maxOrder on without allocating.
    states.reserve((size_t) (channels * maxOrder));
    for (int i = 0; i < channels * maxOrder; ++i)
        states.push_back(SignalProcessing::biquad_createState());
    // Fresh designs have valid = false and untilNextDesign = 0, so each channel designs at its
    // first sample.
    designs.assign((size_t) std::max(channels, 0), ChannelDesign {});
    glideSegments.assign((size_t) std::max(channels, 0), {});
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
    // States are laid out by section first, so section s of channel c sits at c + channels * s.
    for (int s = fromSection; s < toSection; ++s)
        for (int c = 0; c < channels; ++c)
            states[(size_t) (c + channels * s)]->clear();
}

void BiquadFilter::setType(BiquadFilterType newType)
{
    // Setting the type it already has keeps the filters' histories, so the sound does not click.
    if (newType == type)
        return;
    type = newType;
    clear();
}

void BiquadFilter::setOrder(int newOrder)
{
    SPRAX_REQUIRE(newOrder >= 0 && newOrder <= maxOrder, "BiquadFilter order must lie in 0..maxOrder.");
    // Only sections that are being switched off are cleared. Sections that are added later start
    // from the silence they were left in.
    if (newOrder < order)
        clearSections(newOrder, order);
    order = newOrder;
}

void BiquadFilter::restartControl(unsigned long channel, bool forgetDesign) noexcept
{
    if (channel >= designs.size())
        return;
    // A count of 0 makes process design again at the channel's next sample. A design marked
    // invalid also makes designAndGlide skip the glide.
    designs[channel].untilNextDesign = 0;
    if (forgetDesign)
        designs[channel].valid = false;
}

void BiquadFilter::settle(unsigned long channel, float input, BiquadFilterParameters p)
{
    ChannelDesign& d = designs[channel];
    design(d, p.frequency.first(), p.resonance.first(), p.gain.first());
    // Marking the glide as done makes target the coefficients in force straight away.
    d.glided = d.glideLength;
    const double numerator = (double) d.target[0] + d.target[1] + d.target[2];
    const double denominator = 1.0 + d.target[3] + d.target[4];
    // This is the section's gain at DC, H(1). For example, a lowpass has a DC gain of 1, so each
    // section is set to input in and input out. A denominator that is nearly 0 is treated as a
    // gain of 0.
    const double gain = std::fabs(denominator) > 1e-12 ? numerator / denominator : 0.0;
    double level = input;
    for (int s = 0; s < order; ++s)
    {
        AccelerateBiquadState* state = states[channel + (unsigned long) channels * (unsigned long) s];
        // Each section holds the level it receives as its past inputs and that level times the DC
        // gain as its past outputs. The next section receives that output.
        state->x1 = state->x2 = (float) level;
        level *= gain;
        state->y1 = state->y2 = level;
    }
}

void BiquadFilter::process(float* buffer, unsigned long frames, unsigned long channel, BiquadFilterParameters p)
{
    ChannelDesign& d = designs[channel];
    // Unless both frequency and resonance come per sample, the call takes one design from the
    // first values. A per-sample gain is then read only at its first sample.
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
            // Each new control block lasts controlBlockSize samples, and at least 1 sample so the
            // loop always advances.
            d.untilNextDesign = std::max(controlBlockSize, 1ul);
        }
        // A call may stop partway through a control block, and the remaining count carries over
        // into the next call.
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
    // The cached design is reused only when all three inputs and the type match exactly.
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

    // Clearing glided and glideLength here ends any earlier glide, so an unmoved design or a first
    // design is used at once.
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
        // Adding step glideLength times arrives at target. For example, going from a1 = -1.0 to
        // -1.2 over 32 samples takes steps of -0.00625.
        d.step[k] = (d.target[k] - now[k]) / (float) d.glideLength;
    }
}

bool BiquadFilter::laneOf(const float* in, float* out, unsigned long channel, float frequency, float resonance,
                          float gain, SignalProcessing::BiquadLane& lane)
{
    // process's path for one design per call.
    ChannelDesign& d = designs[channel];
    design(d, frequency, resonance, gain);
    d.glided = d.glideLength;
    // A count of 0 makes a later process call with per-sample parameters start a new control
    // block.
    d.untilNextDesign = 0;
    return fillLane(in, out, channel, d, lane);
}

bool BiquadFilter::steadyLaneOf(const float* in, float* out, unsigned long frames, unsigned long channel,
                                const BiquadFilterParameters& p, SignalProcessing::BiquadLane& lane)
{
    // Lanes carry at most two sections, and a call with no frames has nothing to run.
    if (order < 1 || order > 2 || frames == 0)
        return false;
    if (!(p.frequency.useBuffer && p.resonance.useBuffer))
        return laneOf(in, out, channel, p.frequency.first(), p.resonance.first(), p.gain.first(), lane);

    // process's steps up to where the call could part from one design: the design at a control
    // block begun here, and a glide towards it.
    ChannelDesign& d = designs[channel];
    const unsigned long length = std::max(controlBlockSize, 1ul);
    if (d.untilNextDesign == 0)
    {
        designAndGlide(d, p.frequency.at(0), p.resonance.at(0), p.gain.at(0));
        d.untilNextDesign = length;
    }
    // If a glide is still under way, the call cannot run under a single design.
    if (d.glided < d.glideLength)
        return false;
    // Every later control block of the call must ask for the design in use, which then neither
    // changes nor glides.
    for (unsigned long at = d.untilNextDesign; at < frames; at += length)
        if (!(d.valid && type == d.type && p.frequency.at(at) == d.frequency && p.resonance.at(at) == d.resonance
              && p.gain.at(at) == d.gain))
            return false;
    // What process leaves: the control blocks run on, and a design repeated leaves no glide.
    unsigned long until = d.untilNextDesign;
    // This advances the counter exactly as process would. For example, with untilNextDesign 10,
    // length 32 and 100 frames, blocks start at 10, 42 and 74, and 6 samples remain.
    for (unsigned long start = 0; start < frames;)
    {
        if (until == 0)
        {
            until = length;
            // A repeated design in designAndGlide clears the glide counters in the same way.
            d.glided = d.glideLength = 0;
        }
        const unsigned long n = std::min(until, frames - start);
        until -= n;
        start += n;
    }
    d.untilNextDesign = until;
    return fillLane(in, out, channel, d, lane);
}

bool BiquadFilter::glidingLaneOf(const float* in, float* out, unsigned long frames, unsigned long channel,
                                 const BiquadFilterParameters& p, SignalProcessing::BiquadLane& lane)
{
    if (order < 1 || order > 2 || frames == 0 || !(p.frequency.useBuffer && p.resonance.useBuffer))
        return false;
    ChannelDesign& d = designs[channel];
    const unsigned long length = std::max(controlBlockSize, 1ul);
    // Each control block the call touches is a glide and a held design at most.
    const unsigned long blocks =
        1 + (frames > d.untilNextDesign ? (frames - d.untilNextDesign + length - 1) / length : 0);
    if (2 * blocks > glideSegmentCapacity)
        return false;

    // process's steps, with processFilter's two parts of each control block as stretches.
    SignalProcessing::GlideSegment* segments = glideSegments[channel].data();
    size_t count = 0;
    for (unsigned long start = 0; start < frames;)
    {
        if (d.untilNextDesign == 0)
        {
            designAndGlide(d, p.frequency.at(start), p.resonance.at(start), p.gain.at(start));
            d.untilNextDesign = length;
        }
        const unsigned long n = std::min(d.untilNextDesign, frames - start);
        // A glide lasts at most one control block, and the part not yet run comes first in the
        // step.
        const unsigned long gliding = std::min(n, d.glideLength - d.glided);
        if (gliding > 0)
        {
            SignalProcessing::GlideSegment& g = segments[count++];
            g = {};
            g.end = start + gliding;
            std::copy(d.from, d.from + 5, g.from);
            std::copy(d.step, d.step + 5, g.step);
            // The glide's sample index is counted from 1, the same as the d.glided + 1 that
            // processFilter passes.
            g.first = d.glided + 1;
            g.gliding = true;
            // This is set when the glide fills this whole step of the call, so no held stretch
            // follows it.
            g.cleanAfter = gliding == n;
        }
        if (gliding < n)
        {
            SignalProcessing::GlideSegment& g = segments[count++];
            g = {};
            g.end = start + n;
            std::copy(d.target, d.target + 5, g.from);
            g.cleanAfter = true;
        }
        d.glided += gliding;
        d.untilNextDesign -= n;
        start += n;
    }
    lane = {};
    lane.in = in;
    lane.out = out;
    lane.first = states[channel];
    // Section 1 of the channel sits one row of channels further on.
    lane.second = order == 2 ? states[channel + (unsigned long) channels] : nullptr;
    lane.segments = segments;
    return true;
}

bool BiquadFilter::fillLane(const float* in, float* out, unsigned long channel, const ChannelDesign& d,
                            SignalProcessing::BiquadLane& lane) const noexcept
{
    if (order < 1 || order > 2)
        return false;
    lane = {};
    lane.in = in;
    lane.out = out;
    lane.coefficients = d.target;
    lane.first = states[channel];
    lane.second = order == 2 ? states[channel + (unsigned long) channels] : nullptr;
    return true;
}

void BiquadFilter::finishLane(unsigned long channel) noexcept
{
    // Only the sections a lane can carry are tidied here.
    for (int s = 0; s < order && s < 2; ++s)
        states[channel + (unsigned long) channels * (unsigned long) s]->clearBadStateValue();
}

void BiquadFilter::processFilter(float* buffer, unsigned long frames, unsigned long channel, ChannelDesign& d)
{
    // The part of this call still inside the glide, where 0 means the target design holds
    // throughout.
    const unsigned long gliding = std::min(frames, d.glideLength - d.glided);
    int s = 0;
    // Two sections of one design in one pass: their recursions overlap.
    for (; s + 1 < order; s += 2)
    {
        AccelerateBiquadState* first = states[channel + (unsigned long) channels * (unsigned long) s];
        AccelerateBiquadState* second = states[channel + (unsigned long) channels * (unsigned long) (s + 1)];
        if (gliding > 0)
            SignalProcessing::biquadGlidingPair(buffer, d.from, d.step, d.glided + 1, buffer, gliding, first, second);
        if (gliding < frames)
            SignalProcessing::biquadPair(buffer + gliding, d.target, buffer + gliding, frames - gliding, first, second);
        first->clearBadStateValue();
        second->clearBadStateValue();
    }
    for (; s < order; ++s)
    {
        AccelerateBiquadState* state = states[channel + (unsigned long) channels * (unsigned long) s];
        if (gliding > 0)
            SignalProcessing::biquadGliding(buffer, d.from, d.step, d.glided + 1, buffer, gliding, state);
        if (gliding < frames)
            SignalProcessing::biquad(buffer + gliding, d.target, buffer + gliding, frames - gliding, state);
        state->clearBadStateValue();
    }
    // A later call resumes the glide where this one stopped.
    d.glided += gliding;
}
