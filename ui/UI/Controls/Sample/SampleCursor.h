#pragma once

#include "ui/UI/Controls/UIView.h"

class SampleCursorDelegate;

// One of the sample view's cursors: a bracket in its main colour that fades away from the edge it
// is anchored at. A drag reports the pointer's place across the parent to the delegate, which
// moves the cursor; it does not move itself. Message thread only.
class SampleCursor : public UIView
{
public:
    enum Type
    {
        anchoredLeft = 0,  // its left edge marks the value; the bracket opens to the right
        anchoredRight = 1, // its right edge marks the value
    };

    SampleCursor(int type, int index, SampleCursorDelegate* delegate);

    int getType() const { return type; }
    float getValue() const { return value; }
    void setValue(float newValue) { value = newValue; }
    bool isPressed() const { return pressed; }

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    int type;
    float value = 0.0f; // 0 to 1 of the parent's width
    int index;          // which cursor, for the delegate
    bool pressed = false;
    SampleCursorDelegate* delegate; // not owned
};
