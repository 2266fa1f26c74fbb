/*
 * Wraps an LEDView under the title. Layout fits the view inside the margins below the label,
 * attach points its source at the parameter's display slot, and the editor tick and the setters
 * are forwarded to the view.
 */
#include "ui/UI/Controls/Meters/LEDContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

LEDContainer::LEDContainer(ParameterUI* parameter, std::string title) : UIContainer(parameter, std::move(title))
{
    addAndMakeVisible(view);
    // Asks for the editor tick, since the lights are only read by polling.
    updatesOnTimer = true;
}

void LEDContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin();
    const float top = getTopMargin();
    view.setBounds((int) left, (int) (labelHeight + top), (int) ((float) getWidth() - left - getRightMargin()),
                   (int) ((float) getHeight() - labelHeight - top - getBottomMargin()));
}

void LEDContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    // A container without a parameter keeps an empty source, so its lights stay dark.
    if (parameter != nullptr)
        view.source = FeedbackSlot::find(tree, parameter->id);
}

void LEDContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    view.mainColour = colour;
}

void LEDContainer::update()
{
    view.update();
}

void LEDContainer::setLEDCount(int count)
{
    view.setLEDCount(count);
}

void LEDContainer::setTrigMode(bool on)
{
    view.trigMode = on;
}
