#pragma once

#include "ui/UI/Controls/Compressor/DoubleCompressorWindow.h"
#include "ui/UI/Controls/UIContainer.h"

#include <string>

class Parameter;
class ParameterUI;

// A compressor and expander's curve (control kind 31) over an upper and a lower threshold
// parameter, with the level from the first display value of a display-only parameter. Slopes,
// knee and whether the lower part shows are set by the control's owner; so are the view state
// (off greys the control and hides the level) and mute (hides the level). Refreshed on every
// editor tick; a right-click offers both thresholds, upper first.
class DoubleCompressorViewContainer : public UIContainer
{
public:
    // Either threshold may be null: it is then neither drawn from the tree nor dragged.
    DoubleCompressorViewContainer(ParameterUI* parameter, Parameter* upper, Parameter* lower, std::string title);

    void mouseDown(const juce::MouseEvent& event) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;

    // Ratios are above 0. These take effect at the next tick.
    void setAboveRatio(float ratio);
    void setBelowRatio(float ratio);
    void setKneeValue(float decibels);
    // The owner's level in place of the parameter's: its first float, in dB. Not owned.
    void setPeakBuffer(const float* levels);
    // Takes effect at once.
    void setBelowCompressorVisibility(bool visible);
    void setCompressorViewState(bool on);
    void setCompressorViewMute(bool mute);
    void computePeakViewState();
    void computeGreyState();

    const DoubleCompressorWindow& getWindow() const { return window; }
    bool isPeakViewShown() const { return peakViewShown; }

private:
    DoubleCompressorWindow window;
    bool viewState = true;
    bool mute = false;
    bool peakViewShown = true; // read by the window
    Parameter* upper = nullptr; // not owned
    Parameter* lower = nullptr;
};
