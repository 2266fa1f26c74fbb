#pragma once

#include "ui/UI/Controls/Curve/SimpleCurveView.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/Radio/RadioContainer.h"
#include "ui/UI/Controls/UIContainer.h"

#include <cstddef>
#include <memory>
#include <string>

class Parameter;
class ParameterUI;

// A curvature parameter shown as the curve it gives (control kind 28). Optionally the values of a
// display-only parameter show as dots on the curve, and a mode parameter, as a small selector in
// the bottom-right corner, switches the curve between unipolar and bipolar (negative-curve mode).
//
// It listens to the curvature and the mode itself: their values arrive on whichever thread changed
// them and are only stored there; the next editor tick shows them.
class SimpleCurveContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // feedback and mode may be null.
    SimpleCurveContainer(Parameter* curvature, std::string title, ParameterUI* feedback, Parameter* mode);
    ~SimpleCurveContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // Fixes the mode: from then on the mode parameter no longer changes it.
    void setUseNegativeCurve(bool negative);
    // How many of the display-only parameter's values show as dots (at most 16).
    void setFeedbackValuesCount(unsigned long count);

    SimpleCurveView& getView() { return view; }
    RadioContainer* getModeSelector() { return modeSelector.get(); }

private:
    SimpleCurveView view;
    std::unique_ptr<RadioContainer> modeSelector;
    ParameterUI* feedbackParameter; // not owned
    bool negativeCurveFixed = false;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    bool listensToMode = false;
    PendingValue<float> pendingCurvature; // only its arrival counts: the view reads the tree
    PendingValue<float> pendingMode;
};
