#pragma once

#include "ui/UI/Controls/Wavetable/StackedWavesWindow.h"

// A table of shaping curves: flat over a grid by default, up to five rows stacked. Its owner has a
// second change flag besides the table's, raised when the waves change.
class TableWaveshaperWindow : public StackedWavesWindow
{
public:
    static constexpr int maximumShownWaves = 5;

    TableWaveshaperWindow() : StackedWavesWindow(maximumShownWaves, false) {}

    // The owner's second flag; it stays the owner's and must outlive the window.
    void setExtraChangedFlag(bool* flag) { extraChanged = flag; }

    void resized() override;

protected:
    // Halves and quarters of the width and the height, in grey.
    void paintFlat(juce::Graphics& g) override;
    bool takeExtraChange() override;

private:
    bool* extraChanged = nullptr;
    juce::Path gridPath;
};
