#pragma once

#include "ui/LookAndFeel/ButtonLookAndFeel.h"
#include "ui/UI/Controls/Button/LeftClickToggleButton.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/UIContainer.h"

#include <memory>
#include <string>
#include <vector>

class Parameter;

// A choice parameter as a row or column of mutually exclusive buttons, one per choice (control
// kind 13): the lit one shows the value, and a click on another is one undo step that selects it.
// Each button stands for a whole value: its position with value texts, or the parameter's
// minimum plus its position when the parameter names its own whole values.
//
// It listens to the parameter tree itself: the value arrives on whichever thread changed it and
// is only stored there; the next editor tick lights its button.
class RadioContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // values: one button per text; none: one per whole value of the range that the parameter
    // names, or no buttons at all when it names none.
    RadioContainer(Parameter* parameter, std::string title, std::vector<std::string> values);
    ~RadioContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    void addButton(int value, std::string text);
    int buttonsCount() const { return (int) buttons.size(); }
    juce::ToggleButton& getButton(int position) { return *buttons[(size_t) position]; }

    // Each button shows the icon its text names instead of the text.
    void setIsWaveform(bool waveform);
    // Side by side instead of stacked.
    void setIsHorizontal(bool horizontal);
    // Stacked buttons no wider than the height below the title.
    void setForceAdapt(bool adapt);
    // Longer texts are cut; -1: no limit.
    void setMaxTextCharacterCount(int count);
    // A colour per button, in button order. From then on the buttons keep these colours and
    // their full strength: setMainColor and setIsGrey no longer reach them. A button beyond the
    // list keeps following the container.
    void setColors(std::vector<juce::Colour> colours);

    // The value is a proportion 0 to 1 over the button positions instead of a button's value.
    bool isNormalized = false;

private:
    // The click, for each button whose state it changed; only the one under the pointer writes.
    void updateState(juce::ToggleButton& button, int position);
    // The button the value selects, or -1 when none does.
    int positionOf(float value) const;
    void showPosition(int position);

    ButtonLookAndFeel lookAndFeel; // declared before the buttons, which it outlives
    std::vector<std::unique_ptr<ButtonLookAndFeel>> buttonLookAndFeels;
    std::vector<std::unique_ptr<LeftClickToggleButton>> buttons;
    std::vector<int> values; // each button's whole value
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    bool forceAdapt = false;
    bool horizontal = false;
    PendingValue<float> pending; // the parameter's value, turned into a position on the tick
    int shownPosition = -1;      // message thread
};
