#pragma once

#include "ui/LookAndFeel/CommonLookAndFeel.h"

// Draws a pitch or modulation wheel beside the on-screen keyboard: a vertical slider whose value
// runs from 0 at the bottom to 1 at the top, as a faint blue track with a blue thumb one fifth of
// its height tall. Its corners are a fixed 2 pixels at every editor size. Message thread only.
class WheelLookAndFeel : public CommonLookAndFeel
{
public:
    WheelLookAndFeel() = default;
    ~WheelLookAndFeel() override = default;

    // Draws from the slider's value alone; the positions and the style are not used.
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    // The whole slider is the slider area; no text box.
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;
};
