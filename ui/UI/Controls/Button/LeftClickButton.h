#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button that only the left button (or a touch) presses. A right press belongs to the control
// around it, which opens the value editor: the button neither shows it as pressed nor acts on its
// release.
template <typename ButtonType>
class LeftClickButton : public ButtonType
{
public:
    using ButtonType::ButtonType;

    void mouseDown(const juce::MouseEvent& event) override
    {
        ignoringPress = event.mods.isRightButtonDown();
        if (!ignoringPress)
            ButtonType::mouseDown(event);
    }

    void mouseDrag(const juce::MouseEvent& event) override
    {
        if (!ignoringPress)
            ButtonType::mouseDrag(event);
    }

    void mouseUp(const juce::MouseEvent& event) override
    {
        if (ignoringPress)
            ignoringPress = false;
        else
            ButtonType::mouseUp(event);
    }

private:
    bool ignoringPress = false; // from a right press to its release
};
