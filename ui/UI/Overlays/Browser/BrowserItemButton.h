#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PresetObject;

// The icon at the start of a browser row: a preset's favourite star, which the user clicks, or a
// folder's icon by its kind, which takes no clicks.
class BrowserItemButton : public juce::ToggleButton
{
public:
    BrowserItemButton();
    ~BrowserItemButton() override = default;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    PresetObject* object = nullptr; // the row's; not owned
};
