#pragma once

#include "ui/UI/Controls/Granulizer/GranularSampler.h"
#include "ui/UI/Controls/Sample/Sampler.h"
#include "ui/UI/Controls/UIView.h"

#include <cstdint>
#include <vector>

// A sampler's read heads as vertical lines and its grains as dots, over the waveforms: each grain
// in the row of its channel, moved up or down by its offset. Drawn as given; the sampler that
// feeds them decides what offsets and alphas mean. Message thread only; it takes no mouse clicks.
class SampleReadHeadsView : public UIView
{
public:
    SampleReadHeadsView();

    // Repaints unless nothing was shown and nothing is to be shown.
    void updateReadHeads(std::vector<Sampler::ReadPosition> heads, std::vector<GranularSampler::GrainPosition> grains);
    // The rows the grains are placed in: the waveforms shown.
    void setChannelCount(uint64_t count) { channelCount = count; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    uint64_t channelCount = 2;
    std::vector<Sampler::ReadPosition> readHeads;
    std::vector<GranularSampler::GrainPosition> grains;
};
