#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The floor under the grains: a perspective grid 4 units below the eye, 17 lines running into the
// depth and 7 across. Built once per size.
class GranulizerViewBackground : public juce::Component
{
public:
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The grid at the current size; built on demand.
    const juce::Path& grid();

private:
    juce::Path outline; // empty until drawn at this size
};
