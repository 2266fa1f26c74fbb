#pragma once

#include "ui/UI/Controls/Compressor/ThresholdDrag.h"
#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A compressor and expander's static curve on a square of 60 dB by 60 dB: an upper and a lower
// threshold (two parameters in dB, -60 to 0), a slope above the upper and below the lower one (each
// 1 / ratio), one knee width and a level band under the curve. The knees never pass the midpoint
// between the thresholds. A vertical drag moves both thresholds by the same amount and keeps the
// upper one from ending below the lower. Message thread.
class DoubleCompressorWindow : public UIView
{
public:
    using DraggedParameter = ThresholdDrag::DraggedParameter;

    // A threshold in dB as its height on the square, 0 to 1, and back (CompressorDrawing).
    static float normalizeDbValue(float decibels);
    static float ratioToDbValue(float share);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // Takes what changed of the thresholds, slopes, knee, level and lower-part visibility;
    // repaints when anything did.
    void update();

    // The curve as drawn at the current size from the shown values.
    juce::Path curve() const;
    // The share of the width the level band covers: 0 (none) to 1.
    double bandShare() const;
    const std::vector<DraggedParameter>& getDragged() const { return drag.getDragged(); }

    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* upper = nullptr; // null while unbound
    juce::RangedAudioParameter* lower = nullptr;
    // The level in dB: the first float of the owner's, when it gave one, else the first display
    // value; with neither, no level band.
    const float* ownerLevel = nullptr;
    FeedbackSlot level;
    float slopeAbove = 0.5f;
    float slopeBelow = 2.0f;
    float knee = 4.0f; // dB
    bool lowerVisible = true;
    const bool* peakViewShown = nullptr; // the owner's; no band while it is false

private:
    float shownUpper = 0.0f;
    float shownSlopeAbove = 0.5f;
    float shownLower = 0.0f;
    float shownSlopeBelow = 2.0f;
    float shownKnee = 4.0f;
    bool shownLowerVisible = true;
    float shownLevel = 0.0f;
    ThresholdDrag drag;
};
