#include "dsp/Common/Stages/FilterStage.h"

#include <algorithm>

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"

namespace
{
// Semitones above MIDI note 0; 22 is about 29.1 Hz.
constexpr float lowestCutoff = 22.0f;
} // namespace

FilterStage::FilterStage()
    : filter(BiquadFilterType::LowPass, 2, 2),
      smoother(BiquadFilterType::LowPass, 1, 1),
      cutoffBlock(new float[SignalProcessing::maxFrames]()),
      envelopeBlock(new float[SignalProcessing::maxFrames]())
{
}

FilterStage::~FilterStage() = default;

void FilterStage::init(int numChannels, double newSampleRate)
{
    sampleRate = newSampleRate;
    channels = (unsigned long) numChannels;
    filter.init(numChannels, newSampleRate);
    smoother.init(numChannels, newSampleRate);
    envelope.init(1, newSampleRate);
    smoother.controlBlockSize = SignalProcessing::maxFrames;
    smootherAtRest.assign((size_t) std::max(numChannels, 0), true);
    highestCutoff = KrelixDSP::pitchFromFrequency((float) (sampleRate * 0.5 * 0.97));
}

void FilterStage::setFilterState(bool on)
{
    if (on)
        filter.clear();
    enabled = on;
}

void FilterStage::setFilterType(int filterType)
{
    setFilterType(filterType >= 1 && filterType <= 3 ? (BiquadFilterType) filterType : BiquadFilterType::LowPass);
}

void FilterStage::setFilterType(BiquadFilterType filterType)
{
    filter.setType(filterType);
    filter.clear();
}

void FilterStage::setFilterOrder(int filterOrder) { filter.setOrder(filterOrder); }

void FilterStage::clear()
{
    envelope.clear();
    smootherAtRest.assign(smootherAtRest.size(), true);
    for (unsigned long c = 0; c < channels; ++c)
        filter.restartControl(c, true);
}

void FilterStage::restart()
{
    clear();
    filter.clear();
    smoother.clear();
}

void FilterStage::setRetrigger(bool on) { envelope.retrigger = on; }

void FilterStage::preProcessEnvelope(const float* pitch, const float* velocity, const float* gate,
                                     const float* retrigger, unsigned long frames, FilterEnvelopeParameters p,
                                     const float* envelopeOverride)
{
    preProcessEnvelope(pitch, ParameterInput::fromBuffer(velocity), ParameterInput::fromBuffer(gate),
                       ParameterInput::fromBuffer(retrigger), frames, p, envelopeOverride);
}

void FilterStage::preProcessEnvelope(const float* pitch, ParameterInput velocity, ParameterInput gate,
                                     ParameterInput retrigger, unsigned long frames, FilterEnvelopeParameters p,
                                     const float* envelopeOverride)
{
    takeNoteStarts(retrigger);
    float* env = envelopeBlock.get();
    if (envelopeOverride == nullptr)
    {
        applyEnvelope(pitch, frames, p.amount, p.keyTracking,
                      envelope.render(env, frames, gate, velocity, retrigger, p.adsr));
        return;
    }
    SignalProcessing::copy(envelopeOverride, env, frames);
    offsetFromEnvelope(pitch, frames, p.amount, p.keyTracking);
}

void FilterStage::envelopeLane(KrelixDSP::ADSR::Lane& lane, const ParameterInput& velocity, const ParameterInput& gate,
                               const ParameterInput& retrigger, const KrelixDSP::ADSR::ADSRParameters& times) noexcept
{
    takeNoteStarts(retrigger);
    lane.take(envelope, envelopeBlock.get(), gate, velocity, retrigger, times);
}

void FilterStage::takeNoteStarts(const ParameterInput& retrigger) noexcept
{
    // A retrigger block known to hold 0 starts no note.
    const bool none = !retrigger.useBuffer || (retrigger.held && retrigger.first() == 0.0f);
    noteStarts = none ? nullptr : retrigger.buffer;
}

void FilterStage::applyEnvelope(const float* pitch, unsigned long frames, const float* amount,
                                const float* keyTracking, const ParameterInput& level)
{
    // Only process reads the offset, and only while the filter is on; the envelope runs on.
    if (!enabled)
        return;
    if (!level.useBuffer)
        SignalProcessing::fill(envelopeBlock.get(), level.value, frames);
    offsetFromEnvelope(pitch, frames, amount, keyTracking);
}

void FilterStage::offsetFromEnvelope(const float* pitch, unsigned long frames, const float* amount,
                                     const float* keyTracking)
{
    float* env = envelopeBlock.get();
    SignalProcessing::mul(env, amount, env, frames);
    SignalProcessing::mul_s(env, 0.97f, env, frames);

    float* keyOffset = cutoffBlock.get();
    SignalProcessing::add_s(pitch, (float) -keyTrackCentre, keyOffset, frames);
    SignalProcessing::mul_add(keyOffset, keyTracking, env, env, frames);
}

void FilterStage::process(float* buffer, unsigned long frames, unsigned long channel, FilterStageParameters p)
{
    SignalProcessing::BiquadLane lane;
    if (!begin(buffer, frames, channel, p, lane))
        return;
    SignalProcessing::biquadLanes(&lane, 1, frames);
    if (beginFilter(frames, lane))
    {
        SignalProcessing::biquadLanes(&lane, 1, frames);
        finishFilter();
    }
}

bool FilterStage::begin(float* buffer, unsigned long frames, unsigned long channel, FilterStageParameters p,
                        SignalProcessing::BiquadLane& smoothing)
{
    if (!enabled)
        return false;

    // The modulated cutoff goes where it is written back, when it is, and the smoothing reads it
    // from there rather than from a copy.
    float* cutoff = cutoffBlock.get();
    float* modulated = p.writeBack || channel + 1 == channels ? p.cutoff : cutoff;
    SignalProcessing::add(p.cutoff, envelopeBlock.get(), modulated, frames);

    pending = buffer;
    pendingResonance = p.resonance;
    pendingChannel = channel;
    // A low-pass on the pitch signal itself takes the zipper out of stepped cutoff changes. A
    // voice at rest starts it at its note's cutoff: where it stood after the last note depended on
    // how long a call let the silent voice run on, and a voice never played would sweep its first
    // note up from 0.
    if (channel < smootherAtRest.size() && smootherAtRest[channel])
    {
        smoother.settle(channel, modulated[0],
                        { ParameterInput::fromValue(100.0f), ParameterInput::fromValue(-3.0f),
                          ParameterInput::fromValue(0.0f) });
        smootherAtRest[channel] = false;
    }
    smoother.laneOf(modulated, cutoff, channel, 100.0f, -3.0f, 0.0f, smoothing);
    return true;
}

bool FilterStage::beginFilter(unsigned long frames, SignalProcessing::BiquadLane& lane)
{
    smoother.finishLane(pendingChannel);
    float* cutoff = cutoffBlock.get();
    hertzWhereDesigned(cutoff, frames);

    // A note's first design is taken at its first sample, not somewhere in a control block that
    // began before it: where a voice's control blocks began would otherwise depend on how the
    // host cut its blocks (an arpeggiated note starts inside a call, in a voice that was idle).
    unsigned long start = 0;
    for (unsigned long i = 0; noteStarts != nullptr && i < frames; ++i)
    {
        if (noteStarts[i] == 0.0f)
            continue;
        runFilter(pending, start, i, pendingChannel, cutoff, pendingResonance);
        filter.restartControl(pendingChannel);
        start = i;
    }
    // A call without a note start inside is the filter's lane, under one design or gliding from
    // design to design; any other is filtered here.
    const BiquadFilterParameters parameters { ParameterInput::fromBuffer(cutoff),
                                              ParameterInput::fromBuffer(pendingResonance),
                                              ParameterInput::fromValue(0.0f) };
    if (start == 0
        && (filter.steadyLaneOf(pending, pending, frames, pendingChannel, parameters, lane)
            || filter.glidingLaneOf(pending, pending, frames, pendingChannel, parameters, lane)))
        return true;
    runFilter(pending, start, frames, pendingChannel, cutoff, pendingResonance);
    return false;
}

void FilterStage::finishFilter() noexcept { filter.finishLane(pendingChannel); }

void FilterStage::hertzWhereDesigned(float* cutoff, unsigned long frames)
{
    // The filter reads its cutoff only where it takes a design: at the start of each control
    // block, which a note start begins anew (see beginFilter). Only those samples are turned from
    // semitones into hertz, each as the whole block's passes would turn it; the others are read by
    // nothing. A call with more design points than the list holds turns the whole block, and so
    // does one without a resonance block, whose designs come from each stretch's first sample.
    constexpr size_t most = 16;
    unsigned long at[most];
    float hertz[most] {};
    size_t count = 0;
    bool whole = pendingResonance == nullptr;
    const unsigned long length = std::max(filter.controlBlockSize, 1ul);
    unsigned long next = filter.samplesBeforeDesign(pendingChannel);
    auto take = [&](unsigned long end) {
        for (; next < end && !whole; next += length)
        {
            whole = count == most;
            if (!whole)
                at[count++] = next;
        }
    };
    for (unsigned long i = 0; noteStarts != nullptr && i < frames && !whole; ++i)
        if (noteStarts[i] != 0.0f)
        {
            take(i);
            next = i;
        }
    take(frames);
    if (whole)
    {
        SignalProcessing::clip(cutoff, lowestCutoff, highestCutoff, cutoff, frames);
        SignalProcessing::mul_s(cutoff, 0.0577622652f, cutoff, frames);
        SignalProcessing::exp(cutoff, cutoff, frames);
        SignalProcessing::mul_s(cutoff, 8.17579937f, cutoff, frames);
        return;
    }
    // A few samples: the clip and the products as those passes work them out, each sample alone;
    // only the exponential goes to the vector kernel, whose bits may differ from the library's.
    for (size_t k = 0; k < count; ++k)
    {
        const float x = cutoff[at[k]];
        const float clipped = x > lowestCutoff ? x : lowestCutoff; // NaN becomes the lowest
        hertz[k] = (clipped < highestCutoff ? clipped : highestCutoff) * 0.0577622652f;
    }
    SignalProcessing::exp(hertz, hertz, count);
    for (size_t k = 0; k < count; ++k)
        cutoff[at[k]] = hertz[k] * 8.17579937f;
}

void FilterStage::runFilter(float* buffer, unsigned long from, unsigned long to, unsigned long channel,
                            const float* cutoff, const float* resonance)
{
    if (from >= to)
        return;
    filter.process(buffer + from, to - from, channel,
                   { ParameterInput::fromBuffer(cutoff + from),
                     ParameterInput::fromBuffer(resonance != nullptr ? resonance + from : nullptr),
                     ParameterInput::fromValue(0.0f) });
}
