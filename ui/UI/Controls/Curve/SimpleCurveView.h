#pragma once

#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>

// The curve a curvature k gives: a rational sigmoid from the bottom-left to the top-right corner,
// unipolar (inputs and outputs 0 to 1) or, in negative-curve mode, bipolar (-1 to 1). The engine's
// modulated k shows as a fainter second curve, and the values of a display-only parameter as dots
// on the curve at their output levels. A drag along the diagonal changes k, by 1 per half
// diagonal, the whole drag one undo step; a double-click restores its default.
//
// It repaints only from update() on the editor's tick. Message thread only.
class SimpleCurveView : public UIView
{
public:
    static constexpr size_t maximumFeedbackValues = 16;

    // y for input x; -1, 0 and 1 are fixed points for every k in -1..1.
    static float sigmoid(float x, float k);
    // x for output y: the inverse on -1..1.
    static float invertSigmoid(float y, float k);

    // The tree, the curvature's host parameter and the slots of its modulated value and of the
    // display-only values (either slot may be empty).
    void attach(juce::AudioProcessorValueTreeState& tree, juce::RangedAudioParameter* curvature,
                FeedbackSlot modulated, FeedbackSlot feedback);
    // Reads the engine's values; repaints when they or anything marked changed.
    void update();
    // The curvature moved: read when painting.
    void setValue(float) { needsRepaint = true; }
    void setUseNegativeCurve(bool negative);
    bool usesNegativeCurve() const { return negativeCurve; }
    // At most maximumFeedbackValues, and never more than the display-only parameter has.
    void setFeedbackValuesCount(size_t count);
    size_t getFeedbackValuesCount() const;
    // The curvature's modulated value in its own units, as last read.
    float getModulatedValue() const { return modulatedValue; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    void paintCurve(juce::Graphics& g, juce::Rectangle<float> area, float curvature, float alpha, bool isMain) const;

private:
    float currentCurvature() const;

    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* curvatureHost = nullptr;
    float defaultValue = 0.0f;
    FeedbackSlot modulatedSource;
    FeedbackSlot feedbackSource;
    size_t feedbackValuesCount = 1;
    bool needsRepaint = true;
    bool negativeCurve = false;
    float modulatedNormalised = 0.0f;
    float modulatedValue = 0.0f;
    std::array<float, maximumFeedbackValues> feedbackValues {};
    juce::Point<float> mouseDownPosition;
    float valueAtMouseDown = 0.0f;
    bool hovered = false;
};
