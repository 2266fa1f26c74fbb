/*
 * Keeps the latest read heads and grains passed to updateReadHeads and draws them at each paint,
 * scaled to its size.
 */
#include "ui/UI/Controls/Sample/SampleReadHeadsView.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"

#include <utility>

SampleReadHeadsView::SampleReadHeadsView()
{
    setInterceptsMouseClicks(false, false);
}

void SampleReadHeadsView::updateReadHeads(std::vector<Sampler::ReadPosition> heads,
                                          std::vector<GranularSampler::GrainPosition> newGrains)
{
    // A sampler at rest reports nothing on every tick: no repaint for that.
    if (readHeads.empty() && grains.empty() && heads.empty() && newGrains.empty())
        return;
    readHeads = std::move(heads);
    grains = std::move(newGrains);
    repaint();
}

void SampleReadHeadsView::resized()
{
    repaint();
}

void SampleReadHeadsView::paint(juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    for (const Sampler::ReadPosition& head : readHeads)
    {
        g.setColour(juce::Colours::white.withAlpha(head.alpha));
        g.drawLine(width * head.position, 0.0f, width * head.position, height, 1.5f * lineWidth);
    }
    // With no channels there are no rows to put grains in, and the row height below would divide
    // by zero.
    if (channelCount == 0)
        return;
    // Whole pixels per channel row: 200 pixels and 2 channels give 100, so a grain on channel 1
    // with offset 0.5 is centred at 100 × 0.5 × 0.4 + 1.5 × 100 = 170.
    const float row = (float) ((uint64_t) getHeight() / channelCount);
    const float size = 10.0f * lineWidth;
    for (const GranularSampler::GrainPosition& grain : grains)
    {
        g.setColour(juce::Colours::white.withAlpha(grain.alpha));
        g.fillEllipse(width * grain.position - 0.5f * size,
                      row * grain.offset * 0.4f + ((float) grain.channel + 0.5f) * row - 0.5f * size, size, size);
    }
}
