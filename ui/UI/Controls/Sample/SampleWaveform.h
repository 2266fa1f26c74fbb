#pragma once

#include "ui/UI/Controls/UIView.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One channel of a sample, drawn over the visible window only, at a fixed 800 points whatever the
// sample's length: as a min/max envelope, or, zoomed in to fewer than two samples a point, as a
// line through the samples interpolated at each point. The part between the start and end
// markers shows in the main palette's blue, the rest in grey. The view lies in a zoomed content
// as wide as the whole sample; the window says which part of it is on screen.
//
// The samples stay their owner's, who keeps them alive while they are shown. Message thread only;
// it takes no mouse clicks.
class SampleWaveform : public UIView
{
public:
    static constexpr size_t displayPointCount = 800;

    SampleWaveform();

    // Null or an empty buffer shows nothing.
    void updateSampleBuf(const float* samples, unsigned long count);
    // The visible part, as shares of the sample.
    void updateWindow(float start, float end);
    // The selection markers, as shares of the sample.
    void setStart(float start);
    void setEnd(float end);
    void setAmplitudeFactor(float factor);
    void setReverse(bool reversed);
    // Repaints when something changed since the last call.
    void update();
    // Reads the visible window into the display buffers.
    void processSampleData();

    void paint(juce::Graphics& g) override;
    void resized() override;

    bool isLineMode() const { return lineMode; }
    bool hasSamples() const { return samples != nullptr; }
    float getAmplitudeFactor() const { return amplitudeFactor; }
    bool isReversed() const { return reverse; }
    // Per display point: the sample position it starts at, and the largest and smallest sample of
    // its block (in line mode the interpolated sample, in the maximum buffer).
    const std::vector<float>& getPositions() const { return positions; }
    const std::vector<float>& getMaximum() const { return maximum; }
    const std::vector<float>& getMinimum() const { return minimum; }

private:
    void changed();

    const float* samples = nullptr; // not owned
    uint64_t sampleCount = 0;
    float amplitudeFactor = 1.0f;
    bool reverse = false;
    std::vector<float> positions;
    std::vector<float> maximum;
    std::vector<float> minimum;
    bool lineMode = false;
    float windowStart = 0.0f;
    float windowEnd = 1.0f;
    float startMarker = 0.0f;
    float endMarker = 1.0f;
    juce::Path outline;
    bool repaintNeeded = false;
    bool outlineDirty = true;
};
