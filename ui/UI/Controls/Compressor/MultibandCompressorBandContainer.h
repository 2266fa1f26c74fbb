#pragma once

#include "ui/UI/Controls/Compressor/MultibandCompressorBandView.h"
#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/UIContainer.h"

#include <atomic>
#include <string>
#include <vector>

class Parameter;

// One band of the multiband compressor: its title, its view, and the thresholds (and ratios) it
// listens to. Its owner sets whether its compressor is on, mute and solo, and then asks it to
// derive what the view shows (computeBandData). A right-click offers both thresholds, lower first.
class MultibandCompressorBandContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // 0: thresholds only; 1: thresholds with ratio lines, for bands of four parameters.
    using UIStyle = int;

    // The lower and upper thresholds, and optionally the lower and upper ratios; any may be null.
    MultibandCompressorBandContainer(std::vector<Parameter*> parameters, std::string name);
    ~MultibandCompressorBandContainer() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    // Takes the band's display values when they changed and repaints when asked to.
    void update() override;
    // Any thread: only asks for a repaint at the next tick.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // Its two display values: index and index + 1 of the slot. Before attach.
    void setDisplayValues(FeedbackSlot slot, size_t index);

    void setUIStyle(UIStyle style);
    UIStyle getUIStyle() const { return style; }
    void computeBandData();
    void computeBandPeakIsGrey();
    void computeThresholdsDisplay();
    void computeThresholdsAreGrey();
    bool getMutedValue() const { return soloMuted || muted; }

    // The owner's settings; each takes effect at the next computeBandData.
    bool compressorOn = true;
    bool muted = false;
    bool soloMuted = false; // another band is soloed
    bool soloed = false;

    MultibandCompressorBandView::DisplayFlags& getFlags() { return flags; }
    const MultibandCompressorBandView& getView() const { return view; }

private:
    UIStyle style = 0;
    FeedbackSlot displayValues;
    size_t firstDisplayValue = 0;
    MultibandCompressorBandView::DisplayFlags flags; // read by the view
    MultibandCompressorBandView view;
    // The lower and upper thresholds, then the lower and upper ratios when the band has them.
    std::vector<Parameter*> parameters;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::vector<juce::String> listenedTo;
    std::atomic<bool> repaintRequested { false };
};
