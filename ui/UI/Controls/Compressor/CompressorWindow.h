#pragma once

#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A compressor's static curve on a square of 60 dB by 60 dB, drawn from five display values:
// threshold T (dB), slope S above the knee (1 / ratio), knee width K (dB), level M (dB + 100, as
// the peak meter reads it) and makeup gain G (dB), with the level as a band under the curve. A
// drag edits two parameters: along the diagonal toward the upper right the first, across it toward
// the lower right the second. Message thread.
class CompressorWindow : public UIView
{
public:
    enum Value : size_t
    {
        Threshold,
        Slope,
        Knee,
        Level,
        MakeupGain,
        valueCount
    };

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

    // Takes the display values that changed; repaints when any did.
    void update();

    // The curve as drawn at the current size from the shown values.
    juce::Path curve() const;
    // The share of the width the level band covers: 0 (none) to 1.
    double bandShare() const;
    float getShown(Value value) const { return shown[value]; }

    juce::AudioProcessorValueTreeState* tree = nullptr;
    // Empty until attached, and for a parameter with fewer than five display values: the curve then
    // stays the diagonal, with no band.
    FeedbackSlot values;
    juce::RangedAudioParameter* first = nullptr; // null while unbound
    juce::RangedAudioParameter* second = nullptr;

private:
    float shown[valueCount] = {};
    juce::Point<int> mouseDownPosition;
    float firstAtMouseDown = 0.0f; // normalised
    float secondAtMouseDown = 1.0f;
};
