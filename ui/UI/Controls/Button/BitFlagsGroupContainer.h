#pragma once

#include "ui/UI/Controls/Button/OnOffGroupContainerBase.h"
#include "ui/UI/Controls/Button/SimpleButtonContainerDelegate.h"

// One integer parameter as a grid of toggles, one per bit (control kind 6), with an optional
// "ALL" button that switches every bit on, or every bit off when all are on.
class BitFlagsGroupContainer : public OnOffGroupContainerBase, public SimpleButtonContainerDelegate
{
public:
    // One toggle per bit below the parameter's maximum + 1 (none for a maximum below 1); values[i]
    // is bit i's text, a bit without one shows "ON" and "OFF".
    BitFlagsGroupContainer(Parameter* parameter, std::string title, std::vector<std::string> values);

    void attach(juce::AudioProcessorValueTreeState& tree) override;
    // Adds the "ALL" button after the toggles; once only.
    void setUseSelectAllButton();
    // The "ALL" button: 0 when the value is the maximum, else the maximum. It continues the user's
    // current undo step rather than begin one.
    void onButtonClicked(UIContainer* sender) override;

private:
    Parameter* bits = nullptr; // not owned
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
};
