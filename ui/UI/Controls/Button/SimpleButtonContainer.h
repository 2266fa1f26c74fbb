#pragma once

#include "ui/LookAndFeel/ButtonLookAndFeel.h"
#include "ui/UI/Controls/Button/LeftClickButton.h"
#include "ui/UI/Controls/UIContainer.h"

#include <string>

class Parameter;
class SimpleButtonContainerDelegate;

// A plain text button (control kind 7) that tells its delegate of each click; it changes no
// parameter itself and needs no editor tick. Its text is the title as given, not upper-cased.
class SimpleButtonContainer : public UIContainer, private juce::Button::Listener
{
public:
    // parameter may be null: the button then only reports clicks.
    SimpleButtonContainer(Parameter* parameter, std::string title);
    ~SimpleButtonContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;

    juce::TextButton& getButton() { return button; }

    SimpleButtonContainerDelegate* buttonDelegate = nullptr; // not owned

private:
    void buttonClicked(juce::Button* clicked) override;

    ButtonLookAndFeel lookAndFeel; // declared before the button, which it outlives
    LeftClickButton<juce::TextButton> button;
};
