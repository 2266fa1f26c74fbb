/*
 * Frames a DoubleFilterView as a control and passes tree binding, parameter changes, colour, grey
 * state and the timer tick through to it, registering itself as the listener the view uses. The
 * view holds all filter state; this class adds the frame, the right-click offer and the ticking of
 * both on/off switches, which the view's own update leaves alone.
 */
#include "ui/UI/Controls/Filter/DoubleFilterContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

DoubleFilterContainer::DoubleFilterContainer(FilterParameterGroup first, FilterParameterGroup second,
                                             std::string name)
    : UIContainer(first.frequency, std::move(name)),
      firstGroup(first),
      secondGroup(second),
      view(std::make_unique<DoubleFilterView>(first, second))
{
    updatesOnTimer = true;
    addAndMakeVisible(*view);
    // Hands the container's starting colour to the view so both filters' shades and switches are
    // set before the first paint.
    setMainColor(mainColour);
}

DoubleFilterContainer::~DoubleFilterContainer()
{
    // The view registered this object as its listener, so it is removed here before the object
    // goes; detach does nothing if attach never ran.
    view->detach(*this);
}

void DoubleFilterContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    // The container, not the view, is the listener, so the tree's calls arrive at parameterChanged
    // below and are forwarded.
    view->attach(tree, *this);
}

void DoubleFilterContainer::parameterChanged(const juce::String& parameterID, float newValue)
{
    view->parameterChanged(parameterID, newValue);
}

void DoubleFilterContainer::update()
{
    view->update();
    // The switches live in the view but are ticked here, after the view; a filter without a switch
    // gives null.
    for (int i = 0; i < 2; ++i)
        if (OnOffContainer* button = view->getStateButton(i))
            button->update();
}

void DoubleFilterContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    view->setMainColor(colour);
}

void DoubleFilterContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    view->setIsGrey(grey);
}

void DoubleFilterContainer::setCurrentState(int index, bool on)
{
    view->setCurrentState(index, on);
}

void DoubleFilterContainer::setType(int index, BiquadFilterType type)
{
    view->setType(index, type);
}

void DoubleFilterContainer::resized()
{
    UIContainer::resized();
    view->setBounds(getContentBounds());
}

void DoubleFilterContainer::mouseDown(const juce::MouseEvent& event)
{
    // The second filter's cutoff comes first; a filter dropped at attach, or never complete,
    // passes null in its place.
    offerOnRightPress(event, { view->isPresent(1) ? secondGroup.frequency : nullptr,
                               view->isPresent(0) ? firstGroup.frequency : nullptr });
}
