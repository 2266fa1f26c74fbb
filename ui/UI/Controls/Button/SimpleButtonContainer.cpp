/*
 * Wraps a left-click text button in a container and passes each click on to a delegate. The look
 * and feel holds the container's colour and grey state, so both setters update it and then repaint
 * the button.
 */
#include "ui/UI/Controls/Button/SimpleButtonContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/Button/SimpleButtonContainerDelegate.h"

SimpleButtonContainer::SimpleButtonContainer(Parameter* parameter, std::string title)
    : UIContainer(parameter, title), button(juce::String(title))
{
    setDisplayTitle(false);
    lookAndFeel.mainColour = mainColour;
    // The button keeps only a pointer to this look and feel; the destructor clears it before the
    // look and feel member is destroyed.
    button.setLookAndFeel(&lookAndFeel);
    button.addListener(this);
    addAndMakeVisible(button);
}

SimpleButtonContainer::~SimpleButtonContainer()
{
    button.removeListener(this);
    button.setLookAndFeel(nullptr);
}

// Empty: the button binds to no parameter.
void SimpleButtonContainer::attach(juce::AudioProcessorValueTreeState&) {}

void SimpleButtonContainer::buttonClicked(juce::Button*)
{
    // With no delegate a click is dropped.
    if (buttonDelegate != nullptr)
        buttonDelegate->onButtonClicked(this);
}

void SimpleButtonContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    lookAndFeel.mainColour = colour;
    button.repaint();
}

void SimpleButtonContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    lookAndFeel.isGrey = grey;
    button.repaint();
}

void SimpleButtonContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin();
    const float top = getTopMargin();
    // The button fills the area inside the margins.
    button.setBounds((int) left, (int) top, (int) ((float) getWidth() - left - getRightMargin()),
                     (int) ((float) getHeight() - top - getBottomMargin()));
}
