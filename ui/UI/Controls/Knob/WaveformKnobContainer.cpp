/*
 * Turns a knob into a picture knob: the look and feel is told to draw the named image, and no
 * value strings are passed to the slider.
 */
#include "ui/UI/Controls/Knob/WaveformKnobContainer.h"

WaveformKnobContainer::WaveformKnobContainer(Parameter* parameter, std::string title, bool reversed,
                                             std::string pictureName)
    : KnobContainer(parameter, std::move(title), reversed, {})
{
    lookAndFeel.hasImage = true;
    lookAndFeel.imageName = std::move(pictureName);
    slider->setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
}
