/*
 * Wraps a PeakMeterView under the title with the same layout as the LED column. The view fills the
 * area inside the margins below the label, attach binds its values to the parameter's display
 * slot, and the editor tick is forwarded to the view's update.
 */
#include "ui/UI/Controls/Meters/PeakMeterContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

PeakMeterContainer::PeakMeterContainer(ParameterUI* parameter, std::string title)
    : UIContainer(parameter, std::move(title))
{
    addAndMakeVisible(view);
    updatesOnTimer = true;
}

void PeakMeterContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin();
    const float top = getTopMargin();
    view.setBounds((int) left, (int) (labelHeight + top), (int) ((float) getWidth() - left - getRightMargin()),
                   (int) ((float) getHeight() - labelHeight - top - getBottomMargin()));
}

void PeakMeterContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    // Without a parameter the values stay empty, and only the bar backgrounds are drawn.
    if (parameter != nullptr)
        view.values = FeedbackSlot::find(tree, parameter->id);
}

void PeakMeterContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    view.mainColour = colour;
}

void PeakMeterContainer::update()
{
    view.update();
}
