/*
 * Shows a choice parameter as radio buttons and writes clicks back to it. The constructor builds
 * the buttons through addButton, which records each button's whole value in values at the same
 * index. attach starts listening to the parameter tree. parameterChanged parks each reported value
 * in pending on whatever thread reports it, and update, on the message thread, lights the matching
 * button without a click notification. A click runs updateState, which turns the button's position
 * back into a value and writes it through the tree.
 */
#include "ui/UI/Controls/Radio/RadioContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/TreeListening.h"

#include <algorithm>
#include <cmath>

RadioContainer::RadioContainer(Parameter* parameter, std::string title, std::vector<std::string> texts)
    : UIContainer(parameter, std::move(title))
{
    // Asks for update on the editor's tick, where the stored value becomes a lit button.
    updatesOnTimer = true;
    lookAndFeel.mainColour = mainColour;
    lookAndFeel.isGrey = isGrey;
    lookAndFeel.forceSquare = false;
    if (!texts.empty())
    {
        for (size_t i = 0; i < texts.size(); ++i)
            addButton((int) i, texts[i]);
    }
    else if (parameter != nullptr && parameter->indexFormatter != nullptr)
    {
        // Whole values from the minimum up to and including the maximum: a range of 1 to 4 gives
        // buttons for 1, 2, 3 and 4 at positions 0 to 3.
        for (int i = (int) parameter->minimum; (float) i <= parameter->maximum; ++i)
            addButton(i, parameter->indexFormatter(i));
    }
}

RadioContainer::~RadioContainer()
{
    // tree is set only once attach has found the parameter, so a container that was never attached
    // has no listener to remove.
    if (tree != nullptr)
        tree->removeParameterListener(parameter->name, this);
    // The buttons let go of their look-and-feels while those still exist, before the buttons
    // themselves are destroyed.
    for (auto& button : buttons)
        button->setLookAndFeel(nullptr);
    buttons.clear();
}

void RadioContainer::addButton(int value, std::string text)
{
    auto button = std::make_unique<LeftClickToggleButton>();
    addAndMakeVisible(*button);
    button->setLookAndFeel(&lookAndFeel);
    button->setButtonText(text);
    // All the buttons share group 1, so turning one on turns the others off.
    button->setRadioGroupId(1);
    const int position = (int) buttons.size();
    // The position is the index this button gets just below; the lambda looks the button up only
    // when it is clicked.
    button->onClick = [this, position] { updateState(*buttons[(size_t) position], position); };
    buttons.push_back(std::move(button));
    values.push_back(value);
}

void RadioContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    if (parameter == nullptr)
        return;
    hostParameter = TreeListening::listen(newTree, parameter->name, *this);
    // tree stays null when the parameter is not in the tree, and updateState then writes nothing.
    if (hostParameter != nullptr)
        tree = &newTree;
}

void RadioContainer::parameterChanged(const juce::String&, float newValue)
{
    // Only stored here, because this may run off the message thread; update reads it.
    pending.store(newValue);
}

int RadioContainer::positionOf(float value) const
{
    const int count = buttonsCount();
    if (count == 0)
        return -1;
    // Computed in floating point and range-checked before it becomes an index.
    const double position = isNormalized ? std::round((double) value * (count - 1))
                                         : std::trunc((double) value) - (double) values.front();
    // Normalized: 4 buttons and a value of 0.4 give round(1.2) = 1. Otherwise the position is the
    // offset from the first button's value: values 1 to 4 and a value of 3 give 2. Anything
    // outside 0 to count - 1, or NaN, gives -1.
    return position >= 0.0 && position < (double) count ? (int) position : -1;
}

void RadioContainer::update()
{
    float value = 0.0f;
    // Nothing new since the last tick, so the buttons stay as they are.
    if (!pending.take(value))
        return;
    // A value that no button stands for leaves the lit one as it was.
    const int position = positionOf(value);
    if (position >= 0)
        showPosition(position);
}

void RadioContainer::showPosition(int position)
{
    shownPosition = position;
    // With no notification, showing a value does not run onClick and write the value back; the
    // radio group switches the previously lit button off.
    buttons[(size_t) position]->setToggleState(true, juce::dontSendNotification);
}

void RadioContainer::updateState(juce::ToggleButton& button, int position)
{
    // The buttons that the click switched off report too; the one under the pointer is the one
    // the user clicked.
    if (button.getState() == juce::Button::buttonNormal)
        return;
    if (tree == nullptr || hostParameter == nullptr)
    {
        // Nothing to write to: the lit button stays what the value last said.
        if (shownPosition >= 0)
            showPosition(shownPosition);
        else
            button.setToggleState(false, juce::dontSendNotification);
        return;
    }
    const int count = buttonsCount();
    float value = (float) values[(size_t) position];
    // Normalized values spread the positions over 0 to 1: with 3 buttons, position 2 writes 1.0; a
    // single button writes 0.
    if (isNormalized)
        value = count > 1 ? (float) position / (float) (count - 1) : 0.0f;
    ParameterSetter::setByUser(*tree, *hostParameter, value);
}

void RadioContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    lookAndFeel.mainColour = colour;
}

void RadioContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    lookAndFeel.isGrey = grey;
    repaint();
}

void RadioContainer::setIsWaveform(bool waveform)
{
    lookAndFeel.isIcon = waveform;
    repaint();
}

void RadioContainer::setIsHorizontal(bool isHorizontal)
{
    horizontal = isHorizontal;
    resized();
}

void RadioContainer::setForceAdapt(bool adapt)
{
    forceAdapt = adapt;
    resized();
}

void RadioContainer::setMaxTextCharacterCount(int count)
{
    lookAndFeel.maxTextCharacterCount = count;
    for (auto& own : buttonLookAndFeels)
        own->maxTextCharacterCount = count;
    repaint();
}

void RadioContainer::setColors(std::vector<juce::Colour> colours)
{
    // The buttons let go of the look-and-feels being replaced first.
    for (auto& button : buttons)
        button->setLookAndFeel(&lookAndFeel);
    buttonLookAndFeels.clear();
    // Extra colours are ignored; buttons past the end of the list keep the shared look-and-feel.
    const size_t count = std::min(colours.size(), buttons.size());
    for (size_t i = 0; i < count; ++i)
    {
        auto own = std::make_unique<ButtonLookAndFeel>();
        own->mainColour = colours[i];
        own->forceSquare = false;
        buttons[i]->setLookAndFeel(own.get());
        buttonLookAndFeels.push_back(std::move(own));
    }
    repaint();
}

void RadioContainer::resized()
{
    UIContainer::resized();
    const int count = buttonsCount();
    if (count == 0)
        return;
    const float n = (float) count;
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const float gap = CommonLookAndFeel::getRectLineWidth();
    const float left = getLeftMargin();
    const float top = getTopMargin();
    const float verticalMargins = top + getBottomMargin();

    float buttonWidth = width - (left + getRightMargin());
    if (horizontal)
    {
        // The free width minus the gaps is split evenly: 300 pixels, 3 buttons and a gap of 2 give
        // (300 - 4) / 3 ≈ 98.7 each, and button i starts at left + i × (98.7 + 2).
        buttonWidth = (buttonWidth - (n - 1.0f) * gap) / n;
        const float buttonHeight = height - labelHeight - verticalMargins;
        for (int i = 0; i < count; ++i)
            buttons[(size_t) i]->setBounds((int) (left + (float) i * buttonWidth + (float) i * gap), (int) (labelHeight + top),
                                           (int) buttonWidth, (int) buttonHeight);
        return;
    }
    if (forceAdapt)
        buttonWidth = std::min(buttonWidth, height - labelHeight);
    // Centred across the whole width, side margins or not.
    const float buttonHeight = (height - labelHeight - verticalMargins - (n - 1.0f) * gap) / n;
    for (int i = 0; i < count; ++i)
        buttons[(size_t) i]->setBounds((int) ((width - buttonWidth) / 2.0f),
                                       (int) (labelHeight + top + (float) i * buttonHeight + (float) i * gap), (int) buttonWidth,
                                       (int) buttonHeight);
}
