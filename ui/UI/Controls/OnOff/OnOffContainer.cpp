/*
 * Shows one parameter as a toggle button fed through a pending value. parameterChanged stores the
 * rounded state on any thread, and update shows it at the editor tick. A click flips the shown
 * state and writes valueAfterClick as a user edit. Clicks write only after attach has found the
 * host parameter; until then a click snaps the button back to what it showed. Subclasses change
 * how a value maps to on and what a click writes.
 */
#include "ui/UI/Controls/OnOff/OnOffContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/TreeListening.h"

#include <cmath>

OnOffContainer::OnOffContainer(Parameter* parameter, std::string title, std::vector<std::string> values)
    : UIContainer(parameter, std::move(title))
{
    addAndMakeVisible(button);
    setStringValues(std::move(values));
    // The look and feel starts from the container's colour and grey state; setMainColor and
    // setIsGrey keep it in step afterwards.
    lookAndFeel.mainColour = mainColour;
    lookAndFeel.isGrey = isGrey;
    button.setLookAndFeel(&lookAndFeel);
    updatesOnTimer = true;
    button.onClick = [this] { updateState(); };
}

OnOffContainer::~OnOffContainer()
{
    button.setLookAndFeel(nullptr);
    // tree is set only when attach got a host parameter back, so the listener is removed only
    // where one was registered.
    if (tree != nullptr && parameter != nullptr)
        tree->removeParameterListener(parameter->name, this);
}

void OnOffContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    if (parameter == nullptr)
        return;
    // A parameter the tree lacks leaves tree null, so later clicks write nothing.
    hostParameter = TreeListening::listen(newTree, parameter->name, *this);
    if (hostParameter != nullptr)
        tree = &newTree;
}

void OnOffContainer::parameterChanged(const juce::String&, float newValue)
{
    // Rounding halves away from zero, so 0.5 counts as on and 0.4 as off.
    storeOn(std::round(newValue) != 0.0f);
}

void OnOffContainer::update()
{
    bool on = false;
    // Nothing has been stored since the last tick, so the shown state stays.
    if (!pending.take(on))
        return;
    isOn = on;
    // Showing a value sends no notification, so onClick does not fire and write the value straight
    // back.
    button.setToggleState(on, juce::dontSendNotification);
}

void OnOffContainer::updateState()
{
    if (tree == nullptr || hostParameter == nullptr)
    {
        // Nothing to write to: the button goes back to what it shows.
        button.setToggleState(isOn, juce::dontSendNotification);
        return;
    }
    const bool wasOn = isOn;
    // The display flips at once; the tree's echo through parameterChanged confirms it at a later
    // tick.
    isOn = !isOn;
    // The plain value, taken from the host's normalised one, lets subclasses keep the bits a click
    // does not touch.
    const float current = hostParameter->convertFrom0to1(hostParameter->getValue());
    ParameterSetter::setByUser(*tree, *hostParameter, valueAfterClick(wasOn, current));
}

float OnOffContainer::valueAfterClick(bool wasOn, float) const
{
    return wasOn ? 0.0f : 1.0f;
}

void OnOffContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    lookAndFeel.mainColour = colour;
}

void OnOffContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    lookAndFeel.isGrey = grey;
    repaint();
}

void OnOffContainer::setStringValues(std::vector<std::string> values)
{
    // A list that is empty or longer than two leaves the current texts as they were.
    if (values.size() == 1)
    {
        lookAndFeel.onText = values[0];
        lookAndFeel.offText = values[0];
    }
    else if (values.size() == 2)
    {
        lookAndFeel.onText = values[0];
        lookAndFeel.offText = values[1];
    }
}

void OnOffContainer::setForceSquare(bool square)
{
    lookAndFeel.forceSquare = square;
    repaint();
}

void OnOffContainer::setForceSmall(bool small)
{
    forceSmall = small;
    // This calls resized, not repaint, because the small box changes the button's bounds.
    resized();
}

void OnOffContainer::setIsStateButton()
{
    setDisplayTitle(false);
    lookAndFeel.isIcon = true;
    lookAndFeel.isStateButton = true;
    lookAndFeel.forceSquare = true;
    lookAndFeel.onText = {};
    lookAndFeel.offText = {};
    repaint();
}

void OnOffContainer::setIsRecordButton()
{
    lookAndFeel.isIcon = true;
    lookAndFeel.isRecordButton = true;
    lookAndFeel.onText = {};
    lookAndFeel.offText = {};
    repaint();
}

void OnOffContainer::resized()
{
    UIContainer::resized();
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const float boxWidth = forceSmall ? width / 3.0f : width;
    // Take width 90, height 100 and labelHeight 20. Small gives a 30 by 30 box with offsetX 30 and
    // offsetY (100-20-30)/2 = 25. Otherwise the box is 90 by 80 with both offsets 0. All four
    // margins shrink the box, but only left and top move it.
    const float boxHeight = forceSmall ? width / 3.0f : height - labelHeight;
    const float offsetX = (width - boxWidth) * 0.5f;
    const float offsetY = (height - labelHeight - boxHeight) * 0.5f;
    const float left = getLeftMargin();
    const float top = getTopMargin();
    button.setBounds((int) (left + offsetX), (int) (top + offsetY + labelHeight),
                     (int) (boxWidth - (left + getRightMargin())), (int) (boxHeight - (top + getBottomMargin())));
}
