/*
 * Adds an optional hold switch to the pad. The four-argument constructor builds an on/off control
 * for the third parameter, attach wires that control to the tree and listens to the parameter, and
 * parameterChanged routes its changes through applyHold before passing every change on to the pad.
 * On the message thread applyHold acts at once. From any other thread it parks the flag in
 * pendingHold, and update hands the flag to the view before the view's own tick.
 */
#include "ui/UI/Controls/XY/XYMidiContainer.h"

#include <cmath>

XYMidiContainer::XYMidiContainer(Parameter* x, Parameter* y, std::string name)
    : XYControlContainer<XYMidiView>(x, y, std::move(name))
{
}

XYMidiContainer::XYMidiContainer(Parameter* x, Parameter* y, Parameter* hold, std::string name)
    : XYControlContainer<XYMidiView>(x, y, name), holdParameter(hold)
{
    holdButton = std::make_unique<OnOffContainer>(hold, name, std::vector<std::string> { "HOLD", "HOLD" });
    holdButton->setDisplayTitle(false);
    addAndMakeVisible(*holdButton);
}

XYMidiContainer::~XYMidiContainer()
{
    // holdTree is set only on the attach path that registers the listener, so it marks whether
    // there is one to remove.
    if (holdTree != nullptr)
        holdTree->removeParameterListener(holdParameter->name, this);
}

void XYMidiContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    XYControlContainer<XYMidiView>::attach(tree);
    // The two-parameter form keeps the hold that the view's constructor set.
    if (holdButton == nullptr)
        return;
    holdButton->attach(tree);
    juce::RangedAudioParameter* host = holdParameter != nullptr ? tree.getParameter(holdParameter->name) : nullptr;
    if (host == nullptr)
        return;
    // Set before listening: the listener may run on another thread at once.
    holdTree = &tree;
    tree.addParameterListener(holdParameter->name, this);
    // Rounded, so a normalised value of 0.5 or more counts as on.
    view->setHold(std::round(host->getValue()) != 0.0f);
}

void XYMidiContainer::parameterChanged(const juce::String& parameterID, float newValue)
{
    // Compared without building a string: this may run on the audio thread.
    if (holdTree != nullptr && parameterID == holdParameter->name.c_str())
        applyHold(std::round(newValue) != 0.0f);
    // The hold ID also goes on to the view, where it matches neither axis and only asks for a
    // repaint.
    XYControlContainer<XYMidiView>::parameterChanged(parameterID, newValue);
}

void XYMidiContainer::applyHold(bool on)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Newer than anything another thread left for the tick.
        bool older = false;
        // The taken value is dropped; the take only empties the slot so the next tick cannot undo
        // this setting.
        pendingHold.take(older);
        view->setHold(on);
        return;
    }
    // The pad's state is the message thread's: it takes the flag at the next tick, and the point
    // follows both parameters there.
    pendingHold.store(on);
    // Switching off writes both parameters from this thread; the pad point follows those values at
    // a later tick.
    if (!on)
        view->writeRestValues();
}

void XYMidiContainer::update()
{
    bool on = false;
    if (pendingHold.take(on))
    {
        // Sets the flag alone rather than calling setHold, so the parameters are not written a
        // second time.
        view->hold = on;
        view->needsRepaint = true;
    }
    view->update();
    if (holdButton != nullptr)
        holdButton->update();
}

void XYMidiContainer::setMainColor(juce::Colour colour)
{
    XYControlContainer<XYMidiView>::setMainColor(colour);
    if (holdButton != nullptr)
        holdButton->setMainColor(colour);
}

void XYMidiContainer::setIsGrey(bool grey)
{
    XYControlContainer<XYMidiView>::setIsGrey(grey);
    if (holdButton != nullptr)
        holdButton->setIsGrey(grey);
}

void XYMidiContainer::resized()
{
    XYControlContainer<XYMidiView>::resized();
    if (holdButton == nullptr)
        return;
    const float left = getLeftMargin();
    const float top = getTopMargin();
    const float width = (float) getWidth() - left - getRightMargin();
    const float height = (float) getHeight() - labelHeight - top - getBottomMargin();
    // The switch sits in the pad's bottom-right corner, a tenth of its width and 0.15 of its
    // height; example: a pad 300 wide at left 10 places it 30 wide at x 280.
    holdButton->setBounds((int) (left + width - 0.1f * width), (int) (top + labelHeight + height - 0.15f * height),
                          (int) (0.1f * width), (int) (0.15f * height));
}
