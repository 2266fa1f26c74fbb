#pragma once

#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A question laid over the whole preset browser: it dims the browser and draws a panel in its
// middle, on which the subclass places its controls. Dialogs hide themselves when answered or
// cancelled; none is modal. Message thread only.
class Dialog : public juce::Component
{
public:
    Dialog() = default;
    ~Dialog() override = default;

    void paint(juce::Graphics& g) override;

protected:
    // The shared look of a dialog's buttons; the subclass then sets each one's text colour.
    void styleButton(juce::TextButton& button);

    // For the dialog's labels and buttons, which the subclass detaches before they go.
    PresetButtonLookAndFeel lookAndFeel;
    // Where the controls lie; set by the subclass's resized().
    juce::Rectangle<float> panel;
};
