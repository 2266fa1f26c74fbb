#pragma once

#include <memory>
#include <vector>

#include "dsp/Common/Math/TriggerFinder.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"
#include "dsp/Common/ProcessBlock/Waveshaper/Waveshaper.h"

// Every block may be null, meaning absent.
struct PhasorParameters
{
    // Indexed by channel; a channel's entry, when not null, is a block of offsets in cycles.
    const float* const* channelPhaseOffsets = nullptr;
    const float* phaseOffset = nullptr; // cycles
    const float* shape = nullptr;       // sigmoid strength per sample, bends the phase ramp
    const float* trigger = nullptr;     // restarts the phase at its successive maxima
    ParameterInput frequency;           // Hz
};

// What every phase generator shares: one phase per channel, the optional reset by trigger pulses
// and the offsets and shaping applied to a rendered phase block. The base renders nothing.
// Audio thread only, after init.
template <typename Parameters>
class PhasorBase : public MultiChannelProcessBlock<Parameters>
{
public:
    PhasorBase();
    ~PhasorBase() override;

    // Sizes the phases to the channel count: preparation, not the audio thread.
    void init(int numChannels, double newSampleRate) override;
    void clear() override;
    void process(float*, unsigned long, unsigned long, Parameters) override {}

    virtual void resync(unsigned long channel);
    // The first switch-on creates the trigger finder, so it belongs to preparation.
    virtual void setTrigger(bool on);
    // Adds the offsets, shapes and wraps a rendered phase block in place.
    virtual void postProcessPhase(float* phase, unsigned long frames, unsigned long channel, Parameters parameters);

    // The phase of a channel in cycles, where the next block starts.
    float getPhase(unsigned long channel) const noexcept { return (float) phases[channel]; }
    void setPhase(unsigned long channel, float cycles) noexcept { phases[channel] = cycles; }

    float constantOffset = 0.0f; // cycles, added to every sample when nonzero

protected:
    Waveshaper shaper;
    std::unique_ptr<TriggerFinder> triggerFinder;
    bool triggerEnabled = false;
    // Always in cycles, whichever form rendered the last block, so the forms can follow each other.
    // Double precision between blocks: a single-precision phase would be rounded once per block,
    // so the pitch would depend on how the host cuts its blocks.
    std::vector<double> phases;
    std::unique_ptr<float[]> incrementBlock;
};

extern template class PhasorBase<PhasorParameters>;
