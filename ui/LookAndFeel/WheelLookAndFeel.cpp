/*
 * Draws a wheel slider as a faint track and a thumb, both rounded rectangles from the context's
 * origin, placed by the slider's value alone.
 */
#include "ui/LookAndFeel/WheelLookAndFeel.h"

namespace
{
constexpr float cornerSize = 2.0f;
constexpr double thumbShare = 0.2;
} // namespace

juce::Slider::SliderLayout WheelLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

void WheelLookAndFeel::drawLinearSlider(juce::Graphics& g, int, int, int width, int height, float, float, float,
                                        juce::Slider::SliderStyle, juce::Slider& slider)
{
    const double h = (double) height;
    g.setColour(Krelix::blue.withAlpha(0.2f));
    g.fillRoundedRectangle(0.0f, 0.0f, (float) width, (float) height, cornerSize);

    // The thumb's top travels 0.8 of the height: value 1 puts it at 0, value 0 at 0.8h, resting on
    // the bottom; h 100 and value 0.25 give 60.
    const double thumbTop = (h - thumbShare * h) * (1.0 - slider.getValue());
    g.setColour(Krelix::blue.darker(0.1f));
    g.fillRoundedRectangle(0.0f, (float) thumbTop, (float) width, (float) (thumbShare * h), cornerSize);
}
