#pragma once

#include "ui/LookAndFeel/ButtonLookAndFeel.h"
#include "ui/UI/Controls/Button/LeftClickToggleButton.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/UIContainer.h"

#include <string>
#include <vector>

class Parameter;

// One parameter as a toggle button (control kind 4): on while the value rounds (halves away from
// zero) to a non-zero whole number; a click writes 1 or 0 as an undo step of its own.
//
// It listens to the parameter tree itself: the value arrives on whichever thread changed it and
// is only stored there; the next editor tick shows it. A click's own change comes back the same
// way.
class OnOffContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // values: one text for both states, or the on and the off text; any other count keeps "ON"
    // and "OFF".
    OnOffContainer(Parameter* parameter, std::string title, std::vector<std::string> values);
    ~OnOffContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;
    // The click: the button has already switched itself.
    virtual void updateState();

    void setStringValues(std::vector<std::string> values);
    // The box becomes a centred square of the button's smaller side.
    void setForceSquare(bool square);
    // A box a third of the container's width, centred below the title.
    void setForceSmall(bool small);
    // A section's title-row switch: a power symbol, no title, no texts.
    void setIsStateButton();
    // A record symbol instead of the texts; the title stays.
    void setIsRecordButton();

    juce::ToggleButton& getButton() { return button; }

protected:
    // Shows on at the next tick.
    void storeOn(bool on) { pending.store(on); }
    // What a click writes, in the parameter's own units: 0 after on, 1 after off.
    virtual float valueAfterClick(bool wasOn, float current) const;

private:
    ButtonLookAndFeel lookAndFeel; // declared before the button, which it outlives
    LeftClickToggleButton button;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    PendingValue<bool> pending;
    bool isOn = false; // shown, and switched by clicks; message thread
    bool forceSmall = false;
};
