#pragma once

#include "ui/UI/Controls/Meters/PeakMeterView.h"
#include "ui/UI/Controls/UIContainer.h"

class ParameterUI;

// A titled level meter for a display-only parameter (control kind 14). Refreshed on every editor
// tick; it listens to nothing. The setters choose how the values read; they take effect at the
// next change of a value.
class PeakMeterContainer : public UIContainer
{
public:
    PeakMeterContainer(ParameterUI* parameter, std::string title);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void update() override;

    void setIsStereo(bool stereo) { view.isStereo = stereo; }
    void setForceAdapt(bool adapt) { view.forceAdapt = adapt; }
    void setIsSymmetric(bool symmetric) { view.isSymmetric = symmetric; }
    void setIsDecibel(bool decibel) { view.isDecibel = decibel; }
    void setIsUp(bool up) { view.isUp = up; }
    void setIsHorizontal(bool horizontal) { view.isHorizontal = horizontal; }
    void setIsWaiting(bool waiting) { view.setIsWaiting(waiting); }

    const PeakMeterView& getView() const { return view; }

private:
    PeakMeterView view;
};
